import QtQuick
import Quillora

// The attachment sheet of a touch platform, in the kit's context-menu sheet: always four rows
// ("Сфотографировать", "Фото или видео", "Документ", "Сниппет", from C++), then 8 px. A row is a
// 16 px icon, 12 px, and the label in 15 px medium text (line height 1.3), inset 20 px left and
// right and 16 px above and below, tappable across its whole width. A row closes the sheet with
// its choice's name.
Rectangle {
    id: sheet
    property var rows: []
    signal finished(var result)

    implicitWidth: 360
    implicitHeight: frame.implicitHeight
    color: Theme.colors.menuSurface
    radius: 20
    // Only the top corners are round: the sheet stands on the window's bottom edge.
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
            width: sheet.width
            Repeater {
                model: sheet.rows
                delegate: AppButton {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "attachment-sheet-" + modelData.choice
                    width: sheet.width
                    implicitHeight: 16 + label.height + 16
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: sheet.finished(modelData.choice)
                    background: Rectangle {
                        color: Theme.colors.textPrimary
                        opacity: row.pressed ? 0.1 : (row.hovered || row.visualFocus) ? 0.06 : 0
                    }
                    contentItem: Item {
                        Icon {
                            id: icon
                            x: 20
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: row.modelData.icon
                            size: 16
                            color: Theme.colors.textPrimary
                        }
                        AppText {
                            id: label
                            x: icon.x + 16 + 12
                            width: row.width - x - 20
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.label
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            lineHeight: Math.round(15 * 1.3)
                            color: Theme.colors.textPrimary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
            Item {
                width: 1
                height: 8
            }
        }
    }
    Component.onCompleted: {
        // The first row takes the keyboard, so arrow-less Tab and Enter work at once.
        if (rows.length > 0)
            forceActiveFocus()
    }
}
