import QtQuick
import Quillora

// The sheet of a message whose send failed, opened from its failed mark: "Не удалось отправить",
// what went wrong (from C++), then "Повторить" when the send may be tried again and "Убрать".
// A row closes the sheet with "retry" or "discard"; the action runs once it has closed. Inset
// 24 px at the sides, 4 px at the top and 20 px at the bottom, under the drag handle.
Rectangle {
    id: sheet
    property string title: ""
    property string explanation: ""
    property bool retry: false
    property bool discard: false
    signal finished(var result)

    objectName: "failure-sheet"
    implicitWidth: 420
    implicitHeight: frame.implicitHeight
    color: Theme.colors.menuSurface
    radius: 20
    Accessible.role: Accessible.Dialog
    Accessible.name: title
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheet.radius
        color: sheet.color
    }

    ContextMenuSheet {
        id: frame
        width: sheet.width
        Column {
            x: 24
            width: sheet.width - 48
            Item { width: 1; height: 4 }
            AppText {
                objectName: "failure-sheet-title"
                width: parent.width
                text: sheet.title
                textStyle: Theme.typography.titleSmall
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 8 }
            AppText {
                objectName: "failure-sheet-explanation"
                width: parent.width
                text: sheet.explanation
                textFormat: Text.PlainText
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.textSecondary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 16 }
            Repeater {
                model: [
                    { key: "retry", glyph: 0xE145, label: "Повторить", shown: sheet.retry },
                    { key: "discard", glyph: 0xE18E, label: "Убрать", shown: sheet.discard }
                ]
                delegate: AppButton {
                    id: action
                    required property var modelData
                    visible: modelData.shown
                    objectName: "failure-sheet-" + modelData.key
                    width: parent.width
                    implicitHeight: visible ? 48 : 0
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: sheet.finished(modelData.key)
                    background: Rectangle {
                        radius: 12
                        color: Theme.colors.textPrimary
                        opacity: action.pressed ? 0.1 : (action.hovered || action.visualFocus) ? 0.06 : 0
                    }
                    contentItem: Row {
                        leftPadding: 8
                        spacing: 12
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: action.modelData.glyph
                            size: 18
                            color: action.modelData.key === "discard" ? Theme.colors.danger
                                                                       : Theme.colors.textSecondary
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: action.modelData.label
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: action.modelData.key === "discard" ? Theme.colors.danger
                                                                       : Theme.colors.textPrimary
                        }
                    }
                    FocusRing { shown: action.activeFocus; controlRadius: 12 }
                }
            }
            Item { width: 1; height: 20 }
        }
    }
    Component.onCompleted: forceActiveFocus()
}
