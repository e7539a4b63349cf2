import QtQuick
import Quillora

// The gazebos screen over the window's overlay layer (its row menu opens there).
Rectangle {
    id: root
    property QtObject model: null
    color: Theme.colors.background
    GazebosScreen {
        anchors.fill: parent
        model: root.model
    }
    OverlayLayer { anchors.fill: parent }
}
