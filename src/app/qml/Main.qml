import QtQuick
import Quillora
import QtQuick.Window

Window {
    id: root
    width: 1280
    height: 720
    visible: true
    title: "Quillora"
    color: Theme.background

    PlaceholderPage {
        anchors.fill: parent
    }
}
