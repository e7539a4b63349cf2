import QtQuick
import Quillora

// The call screen's notices side by side: the three microphone notices and the blocked sound.
Rectangle {
    color: Theme.colors.background
    Column {
        x: 16
        y: 16
        width: 560
        spacing: 12
        GazeboAudioDeviceNotice {
            objectName: "gazebo-call-microphone-permission-notice"
            width: parent.width
            glyph: 0xE119
            message: GazeboStrings.texts.microphoneWindows
            TextButton { label: "Настройки" }
            TextButton { label: "Повторить" }
        }
        GazeboAudioDeviceNotice {
            objectName: "gazebo-call-microphone-unavailable-notice"
            width: parent.width
            glyph: 0xE118
            message: GazeboStrings.texts.microphoneUnavailable
            TextButton { label: "Повторить" }
        }
        GazeboAudioDeviceNotice {
            objectName: "gazebo-call-microphone-error-notice"
            width: parent.width
            message: GazeboStrings.texts.microphoneRetryFailed
            TextButton { label: "Повторить"; hasAction: false }
        }
        GazeboAudioDeviceNotice {
            objectName: "gazebo-call-audio-playback-blocked-notice"
            width: parent.width
            glyph: 0xE1AC
            message: GazeboStrings.texts.audioBlockedMessage
            FlatButton { label: "Включить звук" }
        }
    }
}
