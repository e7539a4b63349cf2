import QtQuick
import Quillora

Rectangle {
    color: Theme.background

    Text {
        anchors.centerIn: parent
        text: "Quillora"
        color: Theme.textSecondary
        font.pixelSize: 28
    }
}
