import QtQuick
import Quillora

// The ready mark a new picture shows while it waits to be saved: a circle `size` across in
// accentSoft with the check glyph (U+E06C) at 0.4 of the size in accent.
Rectangle {
    id: root
    property real size: 38

    width: size
    height: size
    radius: size / 2
    color: Theme.colors.accentSoft

    Icon {
        anchors.centerIn: parent
        glyph: 0xE06C
        size: root.size * 0.4
        color: Theme.colors.accent
    }
}
