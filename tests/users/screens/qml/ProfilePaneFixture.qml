import QtQuick
import Quillora

// The own profile screen inside the wide layout's detail pane.
Rectangle {
    id: root
    property ProfileScreenModel model: null
    color: Theme.colors.background
    width: 1280
    height: 720

    DetailPane {
        x: 360
        width: root.width - 360
        height: root.height
        ProfileScreen {
            anchors.fill: parent
            model: root.model
        }
    }
}
