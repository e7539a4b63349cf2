import QtQuick
import Quillora

// A local file the person chose (`source`, a file address), read and decoded off the UI thread at
// the box's size, scaled to cover the box and cropped. `fallback` shows when the file cannot be
// read or decoded.
Item {
    id: preview
    property url source
    property Component fallback: null

    clip: true

    Image {
        id: picture
        anchors.fill: parent
        source: preview.source
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(Math.ceil(preview.width), Math.ceil(preview.height))
        smooth: true
    }
    Loader {
        anchors.fill: parent
        active: picture.status === Image.Error || preview.source.toString().length === 0
        sourceComponent: preview.fallback
    }
}
