import QtQuick
import Quillora

// The icon badge of an invite sheet: 56 x 56, 12 rounded corners, a 26 icon in its centre; the
// accent tint with an accent icon, or when `muted` a neutral surface with a muted icon. The
// workspace's and a group's invite offers share it.
Rectangle {
    id: badge
    property int icon: 0xE20F
    property bool muted: false

    objectName: "invite-sheet-badge"
    width: 56
    height: 56
    radius: 12
    color: muted ? Theme.colors.mutedSurface : Theme.colors.accentSoft
    Icon {
        anchors.centerIn: parent
        glyph: badge.icon
        size: 26
        color: badge.muted ? Theme.colors.textTertiary : Theme.colors.accent
    }
}
