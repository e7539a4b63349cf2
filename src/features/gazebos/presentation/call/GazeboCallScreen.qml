import QtQuick
import Quillora

// The call (`screen`, a GazeboCallScreenModel): nothing while idle with no gazebo; the black
// picture-in-picture content while the platform shows the call in its own window; otherwise the
// call frame on the page background, centred and at most 1440 wide: the status line, the
// recording mark (right), the notices, the tiles or the shared screen with the people under it,
// and the toolbar. The page form ("gazebo-nav-bar") has the title, "Назад", "Записи" and
// "Пригласить" above the frame and goes back on Escape; the pane form floats "Пригласить" 16
// from its top right corner.
Rectangle {
    id: root
    property GazeboCallScreenModel screen: null
    readonly property bool embedded: screen !== null && screen.embedded
    readonly property bool drawn: screen !== null && screen.drawn
    readonly property bool pip: screen !== null && screen.inSystemPip

    objectName: "gazebo-call-screen"
    color: drawn && !pip ? Theme.colors.background : pip ? "black" : "transparent"
    Accessible.role: Accessible.Pane
    Accessible.name: screen ? screen.title : "Беседка"

    Keys.onEscapePressed: (event) => {
        event.accepted = !root.embedded && root.screen !== null
        if (event.accepted)
            root.screen.back()
    }

    // --- the picture-in-picture content: only a remote share's stage, on black
    Item {
        id: pipArea
        objectName: "gazebo-system-pip-content"
        anchors.fill: parent
        visible: root.pip
    }

    // --- the call frame
    AppNavBar {
        id: navBar
        objectName: "gazebo-nav-bar"
        visible: root.drawn && !root.pip && !root.embedded
        width: parent.width
        centerTitle: true
        title: root.screen ? root.screen.title : "Беседка"
        alignLeading: true
        leading: root.embedded ? null : backButton
        trailing: root.embedded ? null : navActions
    }
    Item {
        id: frame
        visible: root.drawn && !root.pip
        readonly property real topOffset: navBar.visible ? navBar.height : 0
        y: topOffset
        width: Math.min(1440, parent.width)
        x: (parent.width - width) / 2
        height: parent.height - topOffset

        Column {
            id: header
            x: 16
            y: 12
            width: frame.width - 32
            spacing: 0
            Item {
                width: parent.width
                visible: statusLine.text.length > 0 && root.screen !== null
                         && root.screen.phase !== "connected"
                height: visible ? statusLine.implicitHeight + 8 : 0
                AppText {
                    id: statusLine
                    objectName: "gazebo-call-status"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.screen ? root.screen.status : ""
                    color: Theme.colors.textSecondary
                    Accessible.role: Accessible.StatusBar
                    Accessible.name: text
                }
            }
            Item {
                width: parent.width
                height: indicator.shown ? indicator.implicitHeight + 12 : 0
                GazeboRecordingIndicator {
                    id: indicator
                    anchors.right: parent.right
                    model: root.screen ? root.screen.recording : null
                }
            }
            GazeboCallNotices {
                width: parent.width
                screen: root.screen
            }
        }
        Item {
            id: content
            x: 16
            y: header.y + header.height
            width: frame.width - 32
            height: toolbar.y - 16 - y

            GazeboParticipantGrid {
                anchors.fill: parent
                visible: root.screen !== null && !root.screen.hasShare
                screen: root.screen
            }
            Item {
                id: shareSlot
                visible: root.screen !== null && root.screen.hasShare
                width: parent.width
                height: parent.height - compactList.height - 12
            }
            GazeboCompactParticipants {
                id: compactList
                visible: shareSlot.visible
                y: parent.height - height
                width: parent.width
                height: visible ? implicitHeight : 0
                screen: root.screen
            }
        }
        GazeboCallToolbar {
            id: toolbar
            x: 16
            width: frame.width - 32
            y: frame.height - height - 16
            screen: root.screen
        }
        CircleButton {
            objectName: "gazebo-invite-embedded"
            visible: root.embedded
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 16
            size: 44
            glyph: 0xE1A2
            tooltip: "Пригласить"
            hasAction: root.screen !== null && root.screen.inviteEnabled
            onClicked: root.screen.invite()
        }
    }

    // One stage, kept across the frame and the picture-in-picture content.
    GazeboScreenShareStage {
        readonly property bool remote: root.screen !== null && root.screen.hasShare
                                       && !root.screen.shareIsLocal
        parent: root.pip ? pipArea : shareSlot
        anchors.fill: parent
        visible: root.pip ? remote : root.screen !== null && root.screen.hasShare
        inline: !root.pip
        screen: root.screen
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "gazebo-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: root.screen.back()
        }
    }
    Component {
        id: navActions
        Row {
            spacing: 8
            CircleButton {
                objectName: "gazebo-recordings"
                size: 40
                glyph: 0xE1F5
                tooltip: "Записи"
                hasAction: root.screen !== null && root.screen.recordingsEnabled
                onClicked: root.screen.openRecordings()
            }
            CircleButton {
                objectName: "gazebo-invite"
                size: 40
                glyph: 0xE1A2
                tooltip: "Пригласить"
                hasAction: root.screen !== null && root.screen.inviteEnabled
                onClicked: root.screen.invite()
            }
        }
    }
}
