import QtQuick
import Quillora

// A plain window behind the GIF picker: a title, a composer strip along the bottom with a GIF
// button ("gif-button") 12 px from the right edge, and the overlay layer.
Rectangle {
    color: Theme.colors.background
    AppText {
        x: 24
        y: 24
        text: "Команда дизайна"
        textStyle: Theme.typography.titleLarge
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: Theme.colors.mutedSurface
        Rectangle {
            objectName: "gif-button"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 12
            color: Theme.colors.accentSoft
            AppText {
                anchors.centerIn: parent
                text: "GIF"
                color: Theme.colors.accentText
            }
        }
    }
    OverlayLayer { anchors.fill: parent }
}
