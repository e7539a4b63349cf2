import QtQuick
import Quillora

// A wide layout: a list on the left and the detail pane on the right, with the overlay layer.
Rectangle {
    id: root
    property real paneWidth: 500
    color: Theme.colors.background

    Rectangle {
        width: root.width - root.paneWidth
        height: root.height
        color: Theme.colors.insetSurface
    }
    DetailPane {
        objectName: "pane"
        x: root.width - root.paneWidth
        width: root.paneWidth
        height: root.height
        Rectangle { anchors.fill: parent; color: Theme.colors.background }
        AppText { objectName: "inside"; x: 20; y: 20; text: "Профиль" }
    }
    OverlayLayer { anchors.fill: parent }
}
