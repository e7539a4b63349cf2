import QtQuick
import Quillora

// A window with a composer strip at the bottom and its attach button, under the overlay layer
// of the engine's Kit: where the attachment menu opens.
Rectangle {
    color: Theme.colors.background
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: Theme.colors.menuSurface
        Icon {
            objectName: "attach-button"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE12D
            size: 24
            color: Theme.colors.textSecondary
        }
    }
    OverlayLayer { anchors.fill: parent }
}
