import QtQuick
import Quillora

// The page of a route whose screen has not landed yet: the screen's name, centred.
Rectangle {
    property string title: "Quillora"

    color: Theme.colors.background

    AppText {
        objectName: "placeholder-title"
        anchors.centerIn: parent
        text: parent.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
        textStyle: Theme.typography.headlineSmall
        color: Theme.colors.textSecondary
        font.pixelSize: 28
    }
}
