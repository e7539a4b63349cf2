import QtQuick
import Quillora

// A tappable row of the workspace screens: an icon tile, the label and a chevron; 56 high on
// the card surface, the hover fill, a 2 px accent ring with keyboard focus. Enter presses it.
AppButton {
    id: row
    property int glyph: 0
    property string label: ""
    property bool hasAction: true

    implicitHeight: 56
    enabled: hasAction
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 14
        color: row.hovered || row.pressed ? Theme.listState.hover : Theme.colors.cardSurface
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.colors.accent
    }
    contentItem: Item {
        Rectangle {
            id: tile
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 10
            color: Theme.colors.accentSoft
            Icon { anchors.centerIn: parent; glyph: row.glyph; size: 18; color: Theme.colors.accent }
        }
        AppText {
            x: tile.x + tile.width + 12
            width: parent.width - x - 40
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            font.pixelSize: 15
            font.weight: Font.Medium
            color: row.enabled ? Theme.colors.textPrimary : Theme.colors.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE06F
            size: 16
            color: Theme.colors.textTertiary
        }
    }
}
