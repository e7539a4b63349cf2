import QtQuick
import Quillora

// The tile of the home's placeholders: a rounded 64 x 64 tile in the accent tint with an
// accent-tint border holding `glyph` (28 px) in the strong accent colour, and 16 px below it
// `text`, centred, in `textColor`.
Column {
    id: root
    property int glyph: 0xE565
    property string text: "Выберите, кому хотели бы написать"
    property color textColor: Theme.colors.textSubtle

    spacing: 16

    Rectangle {
        objectName: "empty-state-tile"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        radius: 18
        color: Theme.colors.accentSoft
        border.width: 1
        border.color: Theme.colors.accentBorder
        Accessible.ignored: true
        Icon {
            anchors.centerIn: parent
            glyph: root.glyph
            size: 28
            color: Theme.colors.accentText
        }
    }
    AppText {
        objectName: "empty-state-text"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 320)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.text
        textStyle: Theme.typography.bodyMedium
        color: root.textColor
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
