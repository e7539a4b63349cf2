import QtQuick
import Quillora

// The archive entry under the wide chat list (tap area key "archive-row"): a 1 px top border,
// 44 px high, centred the archive icon (16 px), 6 px, "Архив" (12 px, weight 500) and, 4 px
// after it, the count (11 px) — key "archive-content".
AppButton {
    id: root
    property string label: ""

    objectName: "archive-row"
    height: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label.length > 0 ? "Архив, " + label : "Архив"
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        color: root.hovered || root.visualFocus ? Theme.listState.hover : "transparent"
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.colors.border
        }
    }
    contentItem: Item {
        Row {
            objectName: "archive-content"
            anchors.centerIn: parent
            spacing: 0
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: 0xE041
                size: 16
                color: Theme.colors.textSecondary
            }
            Item { width: 6; height: 1 }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Архив"
                font.pixelSize: 12
                font.weight: Font.Medium
                lineHeight: 16
                color: Theme.colors.textSecondary
            }
            Item { visible: root.label.length > 0; width: 4; height: 1 }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.label.length > 0
                text: root.label
                textFormat: Text.PlainText
                font.pixelSize: 11
                lineHeight: 15
                color: Theme.colors.textTertiary
            }
        }
    }
}
