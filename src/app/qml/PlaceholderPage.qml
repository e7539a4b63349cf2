import QtQuick
import Quillora

Rectangle {
    color: Theme.colors.background

    AppText {
        anchors.centerIn: parent
        text: "Quillora"
        textStyle: Theme.typography.headlineSmall
        color: Theme.colors.textSecondary
        font.pixelSize: 28
    }
}
