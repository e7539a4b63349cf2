import QtQuick
import Quillora

// The shared screen ("gazebo-screen-share-stage"): a black box, corners of 18 inline and square
// in the picture-in-picture content, the share's video fitted inside. Inline, a pill along the
// top says who shares and carries "Развернуть в приложении", which opens the fullscreen page;
// while that page is open the stage draws no video, so the track is drawn in one place only.
Rectangle {
    id: stage
    property GazeboCallScreenModel screen: null
    property bool inline: true
    readonly property bool fullscreen: screen !== null && screen.fullscreenOpen

    objectName: "gazebo-screen-share-stage"
    color: "black"
    radius: inline ? 18 : 0
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: screen ? screen.shareLabel : ""

    GazeboMediaView {
        objectName: "gazebo-screen-share-video"
        anchors.fill: parent
        visible: !stage.fullscreen
        track: stage.screen && !stage.fullscreen ? stage.screen.shareTrack : null
    }
    Rectangle {
        objectName: "gazebo-screen-share-label"
        visible: stage.inline
        x: 12
        y: 12
        width: parent.width - 24
        height: 40
        radius: 20
        color: Qt.rgba(Theme.colors.menuSurface.r, Theme.colors.menuSurface.g,
                       Theme.colors.menuSurface.b, 0.92)
        Icon {
            id: shareIcon
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE14F
            size: 16
            color: Theme.colors.accent
        }
        AppText {
            anchors.left: shareIcon.right
            anchors.leftMargin: 8
            anchors.right: fill.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: stage.screen ? stage.screen.shareLabel : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CircleButton {
            id: fill
            objectName: "gazebo-screen-share-fill-app"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            iconSize: 16
            glyph: 0xE113
            fill: Theme.colors.accent
            iconColor: Theme.colors.onAccent
            tooltip: "Развернуть в приложении"
            hasAction: stage.screen !== null && stage.screen.fullscreenAvailable && !stage.fullscreen
            onClicked: stage.screen.showFullscreen()
        }
    }
}
