import QtQuick
import Quillora

// A dialog's content (`source`, with `model`) centred over the dimmed page, as the overlay
// layer shows it.
Rectangle {
    id: root
    property url source
    property QtObject model: null
    color: Theme.colors.background
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    Loader {
        id: content
        objectName: "dialog-content"
        width: item ? Math.min(item.implicitWidth, root.width - 80) : 0
        height: item ? Math.min(item.implicitHeight, root.height - 48) : 0
        anchors.centerIn: parent
        Component.onCompleted: setSource(root.source, { model: root.model })
    }
}
