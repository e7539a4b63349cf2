import QtQuick
import Quillora

// The mini call card over a page, as the home places it.
Rectangle {
    id: root
    property QtObject model: null
    color: Theme.colors.background
    GazeboMiniCallOverlay {
        anchors.fill: parent
        model: root.model
    }
}
