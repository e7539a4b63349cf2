import QtQuick
import Quillora

// The empty threads list (key "chat-list-empty"): centred, at most 280 px wide with 32 px side
// padding, a 64 x 64 tile (16 px corners, accent tint and border) holding the thread icon
// (27 px, accent), 16 px, the title (15 px, weight 600) and 8 px below it the hint (13 px,
// line height 1.45, muted), both centred.
Column {
    id: root
    property string title: ""
    property string hint: ""

    objectName: "chat-list-empty"
    width: 280 - 64
    spacing: 0

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        radius: 16
        color: Theme.colors.accentSoft
        border.width: 1
        border.color: Theme.colors.accentBorder
        Icon {
            anchors.centerIn: parent
            glyph: 0xE40D
            size: 27
            color: Theme.colors.accent
        }
    }
    Item { width: 1; height: 16 }
    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.title
        font.pixelSize: 15
        font.weight: Font.DemiBold
        lineHeight: Math.round(15 * 1.35)
        color: Theme.colors.textPrimary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item { width: 1; height: 8 }
    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.hint
        font.pixelSize: 13
        lineHeight: Math.round(13 * 1.45)
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
