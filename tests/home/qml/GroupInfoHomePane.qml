import QtQuick
import Quillora

// The group information pane as the home makes it: the pane's model over the home, the screen's
// model over the pane, and the screen with its tab pages.
Rectangle {
    id: root
    property QtObject home: null
    property string chatId: ""
    property QtObject pane: null
    color: Theme.colors.background

    Component.onCompleted: {
        pane = App.newInfoPane(home, chatId, root)
        screen.model = App.newGroupInfo(pane, root)
    }
    GroupInfoScreen {
        id: screen
        anchors.fill: parent
        focus: true
    }
}
