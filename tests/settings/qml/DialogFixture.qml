import QtQuick
import Quillora

// A dialog or menu of the settings section drawn as the window's overlay layer shows it: over
// the page background and the barrier, the dialog centred (a menu at its own point).
Rectangle {
    id: root
    property string source: ""
    property var properties: ({})

    color: Theme.colors.background
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.scrim
    }
    Loader {
        id: loader
        anchors.centerIn: root.source.indexOf("PopupMenu") < 0 ? parent : undefined
        width: item && root.source.indexOf("PopupMenu") < 0 ? item.implicitWidth : parent.width
        height: item && root.source.indexOf("PopupMenu") < 0 ? item.implicitHeight : parent.height
        Component.onCompleted: setSource(root.source, root.properties)
    }
}
