import QtQuick
import Quillora

// The share over the whole window, pushed on the window's pages without a transition: the
// video on black, and 16 from the top right "Вернуться в беседку", which takes the page off
// (as Escape does). The video follows the screen's current share.
Rectangle {
    id: page
    property GazeboCallScreenModel screen: null

    color: "black"
    Accessible.role: Accessible.Pane
    Accessible.name: screen ? screen.shareLabel : ""

    GazeboMediaView {
        objectName: "gazebo-screen-share-fullscreen-video"
        anchors.fill: parent
        track: page.screen ? page.screen.shareTrack : null
    }
    CircleButton {
        objectName: "gazebo-screen-share-exit-fullscreen"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        size: 44
        glyph: 0xE11B
        fill: Theme.colors.accent
        iconColor: Theme.colors.onAccent
        tooltip: "Вернуться в беседку"
        onClicked: if (page.screen) page.screen.exitFullscreen()
    }
}
