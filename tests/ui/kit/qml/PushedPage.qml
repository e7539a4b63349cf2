import QtQuick
import Quillora

// A page pushed over the route in the page stack's tests: its title, centred.
Rectangle {
    property string title: ""

    color: Theme.colors.background

    AppText {
        anchors.centerIn: parent
        text: parent.title
        textStyle: Theme.typography.headlineSmall
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
