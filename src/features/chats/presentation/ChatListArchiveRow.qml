import QtQuick
import Quillora

// The archive entry at the top of the compact chat list (key "archive-row"): 40 px high with
// 12 px side padding, the archive icon (20 px, muted) centred in a 56 px lead, 10 px, "Архив"
// (14 px, weight 500) and the count (11 px, muted); a rounded (12 px) highlight under the
// pointer or the keyboard focus.
AppButton {
    id: root
    property string label: ""

    objectName: "archive-row"
    height: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label.length > 0 ? "Архив, " + label : "Архив"
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        x: 12
        width: root.width - 24
        height: root.height
        radius: 12
        color: root.hovered || root.visualFocus || root.activeFocus ? Theme.listState.hover : "transparent"
    }
    contentItem: Item {
        Item {
            objectName: "archive-leading-space"
            x: 12
            width: 56
            height: root.height
            Icon {
                anchors.centerIn: parent
                glyph: 0xE041
                size: 20
                color: Theme.colors.textTertiary
            }
        }
        AppText {
            x: 12 + 56 + 10
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - x - 12 - count.width - 8
            text: "Архив"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.Medium
            lineHeight: 19
            color: Theme.colors.textPrimary
        }
        AppText {
            id: count
            anchors.right: parent.right
            anchors.rightMargin: 12 + 8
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
