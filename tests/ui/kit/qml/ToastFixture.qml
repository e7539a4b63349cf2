import QtQuick
import Quillora

// A window-sized area with the overlay layer of the engine's Kit.
Rectangle {
    color: Theme.colors.background
    OverlayLayer { anchors.fill: parent }
}
