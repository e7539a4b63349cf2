import QtQuick
import Quillora

// A page behind the overlay layer, for dialogs opened through the overlay service.
Rectangle {
    color: Theme.colors.background
    AppText {
        x: 24
        y: 24
        text: "Чаты"
        textStyle: Theme.typography.titleLarge
    }
    OverlayLayer { anchors.fill: parent }
}
