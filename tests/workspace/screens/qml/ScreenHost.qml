import QtQuick
import Quillora

// A window with one workspace screen (`screen`, given `screenProperties`) and the overlay layer
// above it, for dialogs, sheets and menus opened through the overlay service.
Rectangle {
    id: host
    property url screen
    property var screenProperties: ({})
    color: Theme.colors.background

    Loader {
        id: loader
        objectName: "screen-host"
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(host.screen, host.screenProperties)
    }
    OverlayLayer { anchors.fill: parent }
}
