import QtQuick
import Quillora

// Stands in for the conversation while the direct chat with a contact is being created: the
// navigation bar titled with the contact's display name, else e-mail, else "Контакт" (the
// home's `openingContactTitle`), over the empty dotted pattern.
Item {
    id: root
    property string title: "Контакт"

    objectName: "opening-direct-pane"

    PatternBackground {
        anchors.fill: parent
    }
    AppNavBar {
        anchors.left: parent.left
        anchors.right: parent.right
        title: root.title
    }
}
