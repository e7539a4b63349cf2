import QtQuick
import Quillora

// A circle `size` across in `color` with `initials` centred in white, weight 600, at 11/38 of
// the size, line height 1.
Rectangle {
    id: root
    property string initials: ""
    property real size: 38

    width: size
    height: size
    radius: size / 2

    AppText {
        anchors.centerIn: parent
        text: root.initials
        color: Theme.colors.onAccent
        font.pixelSize: Math.max(1, root.size * 11 / 38)
        font.weight: Font.DemiBold
        lineHeight: Math.max(1, Math.round(root.size * 11 / 38))
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
}
