import QtQuick
import Quillora

// One workspace screen (`source`, given `screenProperties`) on the page background, under the
// window's overlay layer, so its menus, sheets and dialogs are drawn over it.
Rectangle {
    id: host
    property url source
    property var screenProperties: ({})

    color: Theme.colors.background
    Loader {
        id: loader
        objectName: "screen-loader"
        anchors.fill: parent
        Component.onCompleted: loader.setSource(host.source, host.screenProperties)
    }
    OverlayLayer { anchors.fill: parent }
}
