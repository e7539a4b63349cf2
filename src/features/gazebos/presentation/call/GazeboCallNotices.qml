import QtQuick
import Quillora

// The call screen's notices, top to bottom: the failed-action line, the first microphone
// notice that applies (permission, no microphone, a microphone error) and the blocked sound,
// each with 12 below it.
Column {
    id: notices
    property GazeboCallScreenModel screen: null

    spacing: 0

    Item {
        width: parent.width
        height: failedLine.implicitHeight + 12
        visible: notices.screen !== null && notices.screen.failedActionShown
        AppText {
            id: failedLine
            objectName: "gazebo-call-failed-action"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: GazeboStrings.texts.callActionFailed
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Item {
        width: parent.width
        height: microphone.implicitHeight + 12
        visible: notices.screen !== null && notices.screen.microphoneNotice.length > 0
        GazeboAudioDeviceNotice {
            id: microphone
            readonly property string kind: notices.screen ? notices.screen.microphoneNotice : ""
            objectName: kind === "permission" ? "gazebo-call-microphone-permission-notice"
                      : kind === "unavailable" ? "gazebo-call-microphone-unavailable-notice"
                      : "gazebo-call-microphone-error-notice"
            width: parent.width
            glyph: kind === "permission" ? 0xE119 : kind === "unavailable" ? 0xE118 : 0xE193
            message: notices.screen ? notices.screen.microphoneNoticeText : ""
            TextButton {
                objectName: "gazebo-call-open-microphone-settings"
                visible: microphone.kind === "permission"
                label: "Настройки"
                onClicked: notices.screen.openMicrophoneSettings()
            }
            TextButton {
                objectName: "gazebo-call-retry-microphone"
                label: "Повторить"
                hasAction: notices.screen !== null && notices.screen.retryMicrophoneEnabled
                onClicked: notices.screen.retryMicrophone()
            }
        }
    }
    Item {
        width: parent.width
        height: playback.implicitHeight + 12
        visible: notices.screen !== null && notices.screen.playbackNoticeShown
        GazeboAudioDeviceNotice {
            id: playback
            objectName: "gazebo-call-audio-playback-blocked-notice"
            width: parent.width
            glyph: 0xE1AC
            message: notices.screen ? notices.screen.playbackNoticeText : ""
            FlatButton {
                objectName: "gazebo-call-enable-audio"
                label: "Включить звук"
                onClicked: notices.screen.enableAudioPlayback()
            }
        }
    }
}
