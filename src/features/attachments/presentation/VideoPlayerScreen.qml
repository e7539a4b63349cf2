import QtQuick
import QtQuick.Templates as T
import QtMultimedia
import Quillora

// The full-window video player on black: the picture (a click plays or pauses), the close
// button top left ("Закрыть видео"), the scrubber with the position and the length at the
// bottom once the length is known; a white spinner while the file downloads and opens, or the
// error with its message. Space plays and pauses, Left and Right seek 5 s, Escape closes. As a
// gallery page (`paged`) it asks the gallery to close instead.
FocusScope {
    id: page
    property VideoPlayerViewModel player: null
    property bool paged: false
    signal finished(var result)
    signal closeRequested()

    implicitWidth: 1280
    implicitHeight: 720
    focus: true
    Component.onCompleted: {
        if (player) {
            player.setVideoOutput(output)
            player.load()
        }
        forceActiveFocus()
    }

    function close() {
        if (paged)
            closeRequested()
        else
            finished(null)
    }

    Keys.onEscapePressed: page.close()
    Keys.onSpacePressed: if (player) player.toggle()
    Keys.onLeftPressed: (event) => {
        if (player && player.showScrubber && !paged) player.seekBy(-5000)
        else event.accepted = false
    }
    Keys.onRightPressed: (event) => {
        if (player && player.showScrubber && !paged) player.seekBy(5000)
        else event.accepted = false
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    VideoOutput {
        id: output
        objectName: "video-player-surface"
        anchors.fill: parent
        visible: page.player !== null && page.player.state === "ready"
        fillMode: VideoOutput.PreserveAspectFit
    }
    MouseArea {
        anchors.fill: parent
        enabled: page.player !== null && page.player.state === "ready"
        onClicked: page.player.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: page.player && page.player.playing ? "Пауза" : "Воспроизвести"
        Accessible.onPressAction: if (enabled) page.player.toggle()
    }
    ProgressSpinner {
        objectName: "video-player-spinner"
        anchors.centerIn: parent
        width: 28
        height: 28
        color: "white"
        visible: page.player !== null && page.player.state === "loading"
    }
    Column {
        objectName: "video-player-error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 8
        visible: page.player !== null && page.player.state === "error"
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 16
            color: "white"
            text: page.player ? page.player.headline : ""
        }
        AppText {
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Qt.rgba(1, 1, 1, 0.54)
            text: page.player ? page.player.detail : ""
        }
    }
    MediaIconButton {
        objectName: "video-player-close"
        x: 8
        y: 8
        glyph: 0xE1B2
        tooltip: "Закрыть видео"
        onClicked: page.close()
    }

    // The scrubber.
    Item {
        id: scrubber
        objectName: "video-player-scrubber"
        visible: page.player !== null && page.player.showScrubber
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 12
        height: 28 + 4 + times.height

        T.Slider {
            id: slider
            anchors.left: parent.left
            anchors.right: parent.right
            height: 28
            from: 0
            to: page.player ? Math.max(1, page.player.durationMs) : 1
            value: page.player ? page.player.positionMs : 0
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Slider
            Accessible.name: "Позиция"
            onMoved: if (page.player) page.player.seek(Math.round(value))
            background: Item {
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 2
                    color: Qt.rgba(1, 1, 1, 0.24)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: slider.visualPosition * parent.width
                    height: 2
                    color: Theme.colors.accent
                }
            }
            handle: Item {
                x: slider.visualPosition * (slider.availableWidth) - width / 2
                y: (slider.height - height) / 2
                width: 28
                height: 28
                Rectangle {
                    anchors.centerIn: parent
                    width: 28; height: 28; radius: 14
                    color: Theme.colors.accent
                    opacity: 0.24
                    visible: slider.pressed || slider.visualFocus
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 12; height: 12; radius: 6
                    color: Theme.colors.accent
                }
            }
        }
        Item {
            id: times
            anchors.top: slider.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            height: 16
            Text {
                anchors.left: parent.left
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.7)
                text: page.player ? page.player.positionText : ""
                textFormat: Text.PlainText
                // Read aloud as where the clip stands.
                Accessible.role: Accessible.StaticText
                Accessible.name: "Прошло " + text
            }
            Text {
                anchors.right: parent.right
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.7)
                text: page.player ? page.player.durationText : ""
                textFormat: Text.PlainText
            }
        }
    }
}
