import QtQuick
import Quillora

// A circle `size` across in `color` with `initials` centred in white, weight 600, at 11/38 of
// the size, line height 1.
Rectangle {
    id: root
    // The label's own text: a string property declared here would keep each new value as a
    // script object, garbage on every avatar a list recycles.
    property alias initials: label.text
    property real size: 38

    width: size
    height: size
    radius: size / 2

    AppText {
        id: label
        anchors.centerIn: parent
        color: Theme.colors.onAccent
        font.pixelSize: Math.max(1, root.size * 11 / 38)
        font.weight: Font.DemiBold
        lineHeight: Math.max(1, Math.round(root.size * 11 / 38))
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
}
