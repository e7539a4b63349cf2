import QtQuick
import QtQuick.Window
import Quillora

// The kit gallery's window: the light half on the left, the dark half on the right. Each half is
// a GalleryPage made by an engine of its own (see gallery.cpp). Each half is wide enough for
// four columns of groups.
Window {
    width: 3360
    height: 1440
    visible: true
    title: "Quillora — галерея интерфейса"
    color: "#808080"

    Row {
        anchors.fill: parent
        Item { objectName: "gallery-light"; width: parent.width / 2; height: parent.height; clip: true }
        Item { objectName: "gallery-dark"; width: parent.width / 2; height: parent.height; clip: true }
    }
}
