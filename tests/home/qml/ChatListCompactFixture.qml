import QtQuick
import Quillora

// The chat list pane as the compact layout shows it: the whole page, with the bottom bar over
// its bottom edge.
Rectangle {
    id: root
    property ChatListPaneModel model: null
    color: Theme.colors.background

    ChatListPane {
        anchors.fill: parent
        model: root.model
    }
    AppBottomBar {
        anchors.bottom: parent.bottom
        width: parent.width
        section: "chats"
    }
}
