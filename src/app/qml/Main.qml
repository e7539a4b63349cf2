import QtQuick
import Quillora
import QtQuick.Window

Window {
    id: root
    width: 1280
    height: 720
    visible: true
    title: "Quillora"
    color: Theme.colors.background

    PlaceholderPage {
        anchors.fill: parent
    }
    OverlayLayer {
        anchors.fill: parent
    }
}
