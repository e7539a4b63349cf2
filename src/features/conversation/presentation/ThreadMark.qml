import QtQuick
import Quillora

// A thread's picture: a 34 px circle in a tint of the accent with the thread icon (16 px).
Rectangle {
    objectName: "thread-mark"
    width: 34
    height: 34
    radius: 17
    color: Theme.colors.accentSoft
    Accessible.ignored: true
    Icon {
        anchors.centerIn: parent
        glyph: 0xE40D
        size: 16
        color: Theme.colors.accent
    }
}
