import QtQuick
import Quillora

// The people under a screen share: as tall as its rows up to 132, then it scrolls; rows
// divided by lines. A row: the speaking avatar, the name (" (вы)" for oneself) and, for people
// in the media room, the crossed-out microphone, the sound waves while speaking, else the
// microphone, in the accent colour only while speaking with the microphone on.
ListView {
    id: list
    property GazeboCallScreenModel screen: null

    objectName: "gazebo-compact-participants"
    model: screen ? screen.participants : null
    implicitHeight: Math.min(132, contentHeight)
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: "Участники"

    delegate: Item {
        id: row
        required property int index
        required property string identity
        required property string displayName
        required property string title
        required property string firstInitial
        required property bool speaking
        required property bool speakingLit
        required property string listState
        required property string listLabel
        required property string accessibleName
        width: list.width
        height: 44
        Accessible.role: Accessible.ListItem
        Accessible.name: listLabel.length > 0 ? title + ", " + listLabel : title

        Rectangle {
            visible: row.index > 0
            width: parent.width
            height: 1
            color: Theme.colors.border
        }
        GazeboSpeakingAvatar {
            id: avatar
            x: 0
            anchors.verticalCenter: parent.verticalCenter
            identity: row.identity
            displayName: row.displayName
            letter: row.firstInitial
            speaking: row.speaking
        }
        AppText {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: stateIcon.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Icon {
            id: stateIcon
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.listState.length > 0
            glyph: row.listState === "muted" ? 0xE119 : row.listState === "speaking" ? 0xE55A : 0xE118
            size: 18
            color: row.speakingLit ? Theme.colors.accent : Theme.colors.textMuted
        }
    }
}
