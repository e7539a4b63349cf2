import QtQuick
import Quillora

// The snippet editor as a dialog (its rules: SnippetComposerModel): "Сниппет" with its close
// button, the title, the language with its shortcut chips, the code (monospace, 8 to 14 lines),
// the size line from 32 KiB, and "Отмена" / "Отправить" (only when the snippet can be sent).
// Ctrl+Enter sends when allowed; Escape closes without a result.
Rectangle {
    id: dialog
    property SnippetComposerModel model: SnippetComposerModel {}
    readonly property string mono: "JetBrains Mono, SF Mono, Menlo, Consolas, Cascadia Mono, DejaVu Sans Mono, Roboto Mono, monospace"
    readonly property real codeLine: Math.round(12.5 * 1.45 * 100) / 100
    signal finished(var result)
    signal dismissed()

    objectName: "snippet-composer"
    implicitWidth: 520 + 48
    implicitHeight: Math.min(column.implicitHeight + 48, 760)
    radius: 16
    color: Theme.colors.menuSurface
    border.width: 1
    border.color: Theme.colors.border
    Accessible.role: Accessible.Dialog
    Accessible.name: "Сниппет"

    function send() {
        if (model.canSend)
            finished(model.result())
    }
    Keys.onPressed: (event) => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                && (event.modifiers & Qt.ControlModifier)) {
            event.accepted = true
            dialog.send()
        }
    }
    Keys.onEscapePressed: dialog.dismissed()

    Column {
        id: column
        x: 24
        y: 20
        width: 520
        spacing: 0
        Item {
            width: parent.width
            height: 40
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Сниппет"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            CircleButton {
                objectName: "snippet-composer-close"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 32
                glyph: 0xE1B2
                iconSize: 15
                tooltip: "Отмена"
                onClicked: dialog.dismissed()
            }
        }
        Item { width: 1; height: 8 }
        TextFormFieldControl {
            id: titleField
            width: parent.width
            fieldKey: "snippet-title"
            hint: "Название, например main.dart"
            objectName: "snippet-title-field"
            autofocus: true
            textCapitalization: 1
            errorText: dialog.model.titleError
            controller: TextEditingController {
                onChanged: dialog.model.title = text
            }
        }
        Item { width: 1; height: 14 }
        TextFormFieldControl {
            id: languageField
            width: parent.width
            fieldKey: "snippet-language"
            hint: "Язык, по умолчанию text"
            maxLength: 32
            keyboardType: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            objectName: "snippet-language-field"
            errorText: dialog.model.languageError
            controller: TextEditingController {
                id: languageText
                onChanged: dialog.model.language = text
            }
        }
        Item { width: 1; height: 10 }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: dialog.model.shortcuts
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    readonly property bool selected: dialog.model.tag === modelData
                    objectName: "snippet-language-" + modelData
                    width: chipText.implicitWidth + 22
                    height: chipText.implicitHeight + 12
                    radius: height / 2
                    color: selected ? Theme.colors.accent : Theme.colors.mutedSurface
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: pick()
                    Keys.onReturnPressed: pick()
                    Keys.onEnterPressed: pick()
                    Keys.onSpacePressed: pick()
                    function pick() {
                        languageText.text = modelData
                    }
                    AppText {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        font.family: dialog.mono
                        font.pixelSize: 12
                        lineHeight: Math.round(12 * 1.2)
                        lineHeightMode: Text.FixedHeight
                        color: chip.selected ? "white" : Theme.colors.textSecondary
                        Accessible.ignored: true
                    }
                    FocusRing { shown: chip.activeFocus; controlRadius: chip.radius }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: chip.pick()
                    }
                }
            }
        }
        Item { width: 1; height: 14 }
        Rectangle {
            id: codeBox
            width: parent.width
            height: codeScroller.height + 8
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: code.activeFocus ? Theme.control.selectedBorder : Theme.control.fieldBorder
            Flickable {
                id: codeScroller
                x: 12
                y: 4
                width: codeBox.width - 24
                height: Math.min(14 * dialog.codeLine, Math.max(8 * dialog.codeLine, code.contentHeight))
                contentHeight: code.contentHeight
                contentWidth: width
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextEdit {
                    id: code
                    objectName: "snippet-code"
                    width: codeScroller.width
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    font.family: dialog.mono
                    // 12.5 px asked; a pixel size is whole in Qt Quick (as the snippet body).
                    font.pixelSize: 12
                    color: Theme.colors.textPrimary
                    selectionColor: Theme.colors.accentSoft
                    selectedTextColor: Theme.colors.textPrimary
                    inputMethodHints: Qt.ImhMultiLine | Qt.ImhNoPredictiveText
                    selectByMouse: true
                    activeFocusOnTab: true
                    cursorDelegate: TextCursor {}
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Вставьте код"
                    onTextChanged: dialog.model.code = text
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && (event.modifiers & Qt.ControlModifier)) {
                            event.accepted = true
                            dialog.send()
                        }
                    }
                    onCursorRectangleChanged: {
                        if (cursorRectangle.y < codeScroller.contentY)
                            codeScroller.contentY = cursorRectangle.y
                        else if (cursorRectangle.y + cursorRectangle.height > codeScroller.contentY + codeScroller.height)
                            codeScroller.contentY = cursorRectangle.y + cursorRectangle.height - codeScroller.height
                    }
                }
                AppText {
                    text: "Вставьте код"
                    visible: code.length === 0
                    font.family: dialog.mono
                    font.pixelSize: 12
                    color: Theme.colors.textSubtle
                    Accessible.ignored: true
                }
            }
        }
        Item { width: 1; height: 8; visible: weightLine.visible }
        AppText {
            id: weightLine
            objectName: "snippet-weight"
            width: parent.width
            visible: text.length > 0
            text: dialog.model.weight
            // 11.5 px asked; a pixel size is whole in Qt Quick.
            font.pixelSize: 12
            lineHeight: Math.round(11.5 * 1.3)
            lineHeightMode: Text.FixedHeight
            color: dialog.model.tooLarge ? Theme.colors.danger : Theme.colors.textSecondary
            Accessible.role: dialog.model.tooLarge ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 20 }
        Row {
            anchors.right: parent.right
            spacing: 8
            TextButton {
                objectName: "snippet-cancel"
                label: "Отмена"
                onClicked: dialog.dismissed()
            }
            FlatButton {
                objectName: "snippet-send"
                label: "Отправить"
                hasAction: dialog.model.canSend
                onClicked: dialog.send()
            }
        }
    }
}
