import QtQuick
import Quillora

// The kit's labelled form field (editors of groups, gazebos, profiles, invites): a heading row
// (the trimmed label 13 px semibold, a red " *" when `required`, and `counter` at the end), 8 px,
// the field (filled mutedSurface, 16 x 12 inside, 1 px outline of radius 12: fieldBorder,
// selectedBorder while focused, danger while the validator reports an error), and `errorText`
// 4 px under it. No heading row and no gap when the label is blank.
//
//     TextFormFieldControl {
//         fieldKey: "group-title"; controller: editor.title; label: "Название"; required: true
//         counter: editor.titleCounter; inputFilters: [CodePointLimit { maxCodePoints: 64 }]
//         validator: (text) => text.trim().length ? "" : "Введите название"
//     }
//
// `validate()` runs `validator` (a function of the text returning an error text, empty for
// none), shows its answer under the field and returns whether the text passed. `maxLines` 1 is
// a single line (the default); more, or 0 for no limit, makes a wrapping editor between
// `minLines` and `maxLines` lines high.
Column {
    id: root
    property string fieldKey: ""
    property TextEditingController controller: TextEditingController {}
    property string label: ""
    property string hint: ""
    property bool autofocus: false
    property int keyboardType: Qt.ImhNone
    // 0 none, 1 sentences, 2 words, 3 characters: a hint for on-screen keyboards.
    property int textCapitalization: 0
    property bool obscureText: false
    property int maxLength: -1
    property int minLines: 1
    property int maxLines: 1
    property list<InputFilter> inputFilters
    property var validator: null
    property string counter: ""
    property bool required: false
    property string errorText: ""
    property string errorKey: ""
    property string validationError: ""
    readonly property Item editorItem: editor.item ? editor.item.editorItem : null
    readonly property bool focused: editorItem !== null && editorItem.activeFocus
    readonly property string trimmedLabel: label.trim()
    readonly property bool multiline: maxLines !== 1
    readonly property real lineBox: Math.round(14 * 1.45 * 100) / 100
    signal changed(string text)
    signal fieldSubmitted(string text)

    function validate() {
        validationError = validator ? (validator(controller.text) || "") : ""
        return validationError.length === 0
    }
    function focusEditor() {
        if (editorItem)
            editorItem.forceActiveFocus()
    }

    spacing: 0
    width: 320

    Item {
        width: root.width
        height: root.trimmedLabel.length > 0 ? heading.height + 8 : 0
        visible: root.trimmedLabel.length > 0
        Row {
            id: heading
            AppText {
                text: root.trimmedLabel
                font.pixelSize: 13
                font.weight: Font.DemiBold
                lineHeight: Math.round(13 * 1.4)
                color: Theme.colors.textSecondary
            }
            AppText {
                visible: root.required
                text: " *"
                font.pixelSize: 13
                lineHeight: Math.round(13 * 1.4)
                color: Theme.colors.danger
            }
        }
        AppText {
            anchors.right: parent.right
            anchors.verticalCenter: heading.verticalCenter
            visible: root.counter.length > 0
            text: root.counter
            textStyle: Theme.typography.labelMedium
            color: Theme.colors.textTertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        id: box
        objectName: root.fieldKey
        width: root.width
        height: Math.max(48, (editor.item ? editor.item.boxHeight : 0) + 24)
        radius: 12
        color: Theme.control.disabled
        border.width: 1
        border.color: root.validationError.length > 0 ? Theme.colors.danger
                    : root.focused ? Theme.control.selectedBorder
                    : Theme.control.fieldBorder

        Loader {
            id: editor
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.multiline ? area : line
        }
        AppText {
            x: 16
            y: root.multiline ? 12 : (parent.height - height) / 2
            width: parent.width - 32
            text: root.hint
            visible: root.controller.length === 0
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSubtle
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        width: root.width
        height: validationLine.height + 4
        visible: root.validationError.length > 0
        AppText {
            id: validationLine
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            y: 4
            width: parent.width
            text: root.validationError
            textStyle: Theme.typography.labelMedium
            color: Theme.colors.danger
            wrapMode: Text.Wrap
        }
    }
    Item {
        width: root.width
        height: errorLine.height + 4
        visible: root.errorText.length > 0
        AppText {
            id: errorLine
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            objectName: root.errorKey
            y: 4
            width: parent.width
            text: root.errorText
            textStyle: Theme.typography.labelMedium
            color: Theme.colors.danger
            wrapMode: Text.Wrap
        }
    }

    LengthLimit { id: lengthLimit; maxLength: root.maxLength }
    TextEditBridge {
        target: root.editorItem
        controller: root.controller
        lineHeight: root.multiline ? root.lineBox : 0
        filters: root.maxLength >= 0 ? Array.from(root.inputFilters).concat([lengthLimit])
                                     : Array.from(root.inputFilters)
        onEdited: (text) => root.changed(text)
    }

    Component {
        id: line
        TextInput {
            id: single
            readonly property real boxHeight: root.lineBox
            readonly property Item editorItem: single
            clip: true
            color: Theme.colors.textSecondary
            selectionColor: Theme.colors.accentSoft
            selectedTextColor: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 14
            echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            passwordMaskDelay: 0
            inputMethodHints: root.keyboardType | (root.textCapitalization === 3 ? Qt.ImhUppercaseOnly : 0)
                              | (root.obscureText ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : 0)
            selectByMouse: true
            cursorDelegate: TextCursor {}
            activeFocusOnTab: true
            Accessible.name: root.trimmedLabel.length > 0 ? root.trimmedLabel : root.hint
            Accessible.description: root.validationError.length > 0 ? root.validationError : root.errorText
            onAccepted: root.fieldSubmitted(text)
            Component.onCompleted: if (root.autofocus) forceActiveFocus()
        }
    }
    Component {
        id: area
        Flickable {
            id: scroller
            readonly property real boxHeight: height
            readonly property Item editorItem: text

            height: Math.min(root.maxLines > 0 ? root.maxLines * root.lineBox : Infinity,
                             Math.max(root.minLines * root.lineBox, text.contentHeight))
            contentHeight: text.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            TextEdit {
                id: text
                width: scroller.width
                wrapMode: TextEdit.Wrap
                color: Theme.colors.textSecondary
                selectionColor: Theme.colors.accentSoft
                selectedTextColor: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                inputMethodHints: root.keyboardType
                selectByMouse: true
                cursorDelegate: TextCursor {}
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: root.trimmedLabel.length > 0 ? root.trimmedLabel : root.hint
                Accessible.description: root.validationError.length > 0 ? root.validationError : root.errorText
                // A form's text of several lines keeps no tab characters: Tab and Shift+Tab move
                // on through the form, as from every other field.
                Keys.onTabPressed: text.moveFocus(true)
                Keys.onBacktabPressed: text.moveFocus(false)
                function moveFocus(forward) {
                    const next = text.nextItemInFocusChain(forward)
                    if (next && next !== text)
                        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < scroller.contentY)
                        scroller.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                        scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                }
                Component.onCompleted: if (root.autofocus) forceActiveFocus()
            }
        }
    }
}
