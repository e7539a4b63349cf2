import QtQuick
import QtQuick.Templates as T
import Quillora

// "Аудиоустройства" (`model`, a GazeboAudioDevicesModel): a spinner while the first listing
// runs, "Не удалось получить список устройств" with "Повторить" after a failure, else the
// microphone notice, the progress bar of a running switch, its error, the microphones with the
// level meter and the outputs with the call's volume. Escape or the close button closes it.
AppModal {
    id: dialog
    property GazeboAudioDevicesModel model: null
    readonly property string content: model ? model.content : "loading"

    objectName: "gazebo-audio-devices-dialog"
    // Takes the keyboard from what opened it, so Escape reaches the frame that closes it.
    focus: true
    Component.onCompleted: forceActiveFocus()
    title: GazeboStrings.texts.audioDevicesTitle
    maxWidth: 460
    maxHeight: 680
    bodyHeight: content === "loading" ? 220 : content === "failed" ? 180
              : Math.min(480, devices.implicitHeight)

    Item {
        objectName: "gazebo-audio-device-loading"
        visible: dialog.content === "loading"
        width: parent.width
        height: 220
        ProgressSpinner {
            anchors.centerIn: parent
            width: 28
            height: 28
            color: Theme.colors.accent
        }
    }
    Item {
        visible: dialog.content === "failed"
        width: parent.width
        height: 180
        Column {
            anchors.centerIn: parent
            spacing: 8
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: GazeboStrings.texts.audioDeviceListFailed
                color: Theme.colors.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextButton {
                objectName: "gazebo-audio-device-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Повторить"
                onClicked: dialog.model.refresh()
            }
        }
    }
    Flickable {
        id: scroll
        visible: dialog.content === "devices"
        width: parent.width
        height: Math.min(480, devices.implicitHeight)
        contentHeight: devices.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: devices
            width: scroll.width
            spacing: 0

            Item {
                width: parent.width
                height: notice.implicitHeight + 12
                visible: dialog.model !== null && dialog.model.microphoneNotice.length > 0
                GazeboAudioDeviceNotice {
                    id: notice
                    readonly property string kind: dialog.model ? dialog.model.microphoneNotice : ""
                    objectName: kind === "permission" ? "gazebo-microphone-permission-notice"
                                                      : "gazebo-microphone-unavailable-notice"
                    width: parent.width
                    glyph: kind === "permission" ? 0xE119 : 0xE118
                    message: dialog.model ? dialog.model.microphoneNoticeText : ""
                    TextButton {
                        objectName: "gazebo-open-microphone-settings"
                        visible: notice.kind === "permission"
                        label: "Настройки"
                        onClicked: dialog.model.openMicrophoneSettings()
                    }
                    TextButton {
                        objectName: "gazebo-retry-microphone"
                        label: "Повторить"
                        hasAction: dialog.model !== null && dialog.model.retryMicrophoneEnabled
                        onClicked: dialog.model.retryMicrophone()
                    }
                }
            }
            Rectangle {
                objectName: "gazebo-audio-device-progress"
                visible: dialog.model !== null && dialog.model.pending
                width: parent.width
                height: 2
                color: Theme.colors.accentSoft
                Rectangle {
                    id: runner
                    width: parent.width / 3
                    height: 2
                    color: Theme.colors.accent
                    NumberAnimation on x {
                        running: runner.visible && !Kit.disableAnimations
                        from: -runner.width
                        to: runner.parent.width
                        duration: 1200
                        loops: Animation.Infinite
                    }
                }
            }
            AppText {
                objectName: "gazebo-audio-device-error"
                visible: dialog.model !== null && dialog.model.errorText.length > 0
                width: parent.width
                topPadding: 6
                bottomPadding: 6
                text: dialog.model ? dialog.model.errorText : ""
                color: Theme.colors.danger
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            GazeboAudioDeviceSection {
                width: parent.width
                glyph: 0xE118
                title: GazeboStrings.texts.inputDevices
                emptyText: GazeboStrings.texts.noInputDevices
                emptyKey: "gazebo-no-input-devices"
                devices: dialog.model ? dialog.model.inputs : []
                selectable: dialog.model !== null && dialog.model.choosingAllowed
                onChosen: (id) => dialog.model.select(id, true)

                Item {
                    objectName: "gazebo-microphone-level"
                    readonly property real level: dialog.model ? dialog.model.meterLevel : 0
                    property real shown: level
                    Behavior on shown { NumberAnimation { duration: 90 } }
                    width: parent.width
                    height: 8
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: dialog.model ? dialog.model.meterAccessibleName : ""
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: Theme.colors.mutedSurface
                    }
                    Rectangle {
                        objectName: "gazebo-microphone-level-fill"
                        width: parent.width * parent.shown
                        height: 8
                        radius: 4
                        color: parent.shown > 0.82 ? Theme.colors.danger : Theme.colors.accent
                    }
                }
            }
            Item { width: 1; height: 16 }
            GazeboAudioDeviceSection {
                width: parent.width
                glyph: 0xE1AB
                title: GazeboStrings.texts.outputDevices
                emptyText: GazeboStrings.texts.noOutputDevices
                emptyKey: "gazebo-no-output-devices"
                devices: dialog.model ? dialog.model.outputs : []
                selectable: dialog.model !== null && dialog.model.choosingAllowed
                onChosen: (id) => dialog.model.select(id, false)

                Row {
                    width: parent.width
                    height: 28
                    spacing: 8
                    Icon {
                        id: speaker
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: 0xE1AA
                        size: 16
                        color: Theme.colors.textSecondary
                    }
                    T.Slider {
                        id: volume
                        objectName: "gazebo-output-volume"
                        width: parent.width - speaker.width - 8
                        height: 28
                        from: 0
                        to: 1
                        value: dialog.model ? dialog.model.volume : 1
                        enabled: dialog.model !== null && dialog.model.volumeEnabled
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Slider
                        Accessible.name: "Громкость звонка"
                        onMoved: if (dialog.model) dialog.model.volume = value
                        background: Rectangle {
                            x: volume.leftPadding
                            y: (volume.height - height) / 2
                            width: volume.availableWidth
                            height: 4
                            radius: 2
                            color: Theme.colors.mutedSurface
                            Rectangle {
                                width: volume.visualPosition * parent.width
                                height: 4
                                radius: 2
                                color: volume.enabled ? Theme.colors.accent : Theme.colors.controlIcon
                            }
                        }
                        handle: Rectangle {
                            x: volume.leftPadding + volume.visualPosition * (volume.availableWidth - width)
                            y: (volume.height - height) / 2
                            width: 16
                            height: 16
                            radius: 8
                            color: volume.enabled ? Theme.colors.accent : Theme.colors.controlIcon
                            border.width: volume.visualFocus ? 2 : 0
                            border.color: Theme.colors.accentBorder
                        }
                    }
                }
            }
        }
    }
}
