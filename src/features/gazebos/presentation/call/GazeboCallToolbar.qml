import QtQuick
import Quillora

// The call's bottom toolbar ("gazebo-bottom-toolbar"): a wrapping group of 44 px round buttons,
// 12 apart (recordings in the pane form, microphone, audio devices, screen share when the
// gazebo allows it), 20 of space, and the call action. Labels, what is enabled and what a press
// does are the screen model's.
Item {
    id: toolbar
    property GazeboCallScreenModel screen: null
    property Item backdrop: null

    objectName: "gazebo-bottom-toolbar"
    implicitHeight: Math.max(group.implicitHeight, 44)

    Flow {
        id: group
        width: toolbar.width - action.width - 20
        spacing: 12
        anchors.verticalCenter: parent.verticalCenter

        CircleButton {
            objectName: "gazebo-recordings"
            visible: toolbar.screen !== null && toolbar.screen.recordingsShown
            size: 44
            glyph: 0xE1F5
            tooltip: "Записи"
            hasAction: toolbar.screen !== null && toolbar.screen.recordingsEnabled
            backdrop: toolbar.backdrop
            onClicked: toolbar.screen.openRecordings()
        }
        CircleButton {
            id: microphone
            objectName: "gazebo-mute"
            readonly property bool on: toolbar.screen !== null && toolbar.screen.microphoneOn
            size: 44
            glyph: on ? 0xE118 : 0xE119
            iconColor: on ? Theme.colors.accent : Theme.colors.danger
            tooltip: toolbar.screen ? toolbar.screen.microphoneLabel : ""
            hasAction: toolbar.screen !== null && toolbar.screen.microphoneButtonEnabled
            backdrop: toolbar.backdrop
            onClicked: toolbar.screen.toggleMicrophone()
            ProgressSpinner {
                objectName: "gazebo-microphone-progress"
                visible: toolbar.screen !== null && toolbar.screen.microphoneBusy
                width: 11
                height: 11
                x: parent.width - width - 5
                y: 5
                color: Theme.colors.accent
            }
        }
        CircleButton {
            objectName: "gazebo-audio-devices"
            size: 44
            glyph: 0xE5BD
            tooltip: "Микрофон и устройство вывода"
            hasAction: toolbar.screen !== null && toolbar.screen.devicesEnabled
            badgeGlyph: toolbar.screen !== null && toolbar.screen.audioWarning ? 0xE193 : 0
            badgeColor: Theme.colors.warning
            backdrop: toolbar.backdrop
            onClicked: toolbar.screen.chooseDevices()
            Item {
                objectName: "gazebo-audio-warning"
                visible: toolbar.screen !== null && toolbar.screen.audioWarning
                width: 11
                height: 11
                x: parent.width - width - 5
                y: 5
            }
        }
        CircleButton {
            objectName: "gazebo-screen-share"
            visible: toolbar.screen !== null && toolbar.screen.screenShareShown
            size: 44
            glyph: toolbar.screen !== null && toolbar.screen.screenSharing ? 0xE150 : 0xE14F
            iconColor: toolbar.screen !== null && toolbar.screen.screenSharing
                       ? Theme.colors.danger : Theme.colors.textSecondary
            tooltip: toolbar.screen ? toolbar.screen.screenShareLabel : ""
            hasAction: toolbar.screen !== null && toolbar.screen.screenShareEnabled
            backdrop: toolbar.backdrop
            onClicked: toolbar.screen.screenShareAction()
        }
    }
    GazeboCallActionButton {
        id: action
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        mode: toolbar.screen !== null && !toolbar.screen.joinMode ? "hangup" : "join"
        hasAction: toolbar.screen !== null && toolbar.screen.callActionEnabled
        backdrop: toolbar.backdrop
        onClicked: toolbar.screen.callAction()
    }
}
