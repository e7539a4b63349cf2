import QtQuick
import Quillora

// The transcript tab's scrolling column: the status lines, then the player of one recorded
// session — the play control with "position / speech end", the error line, one lane per
// speaker (the name in 96 px, the stretches of speech in the speaker's colour on an 18 px
// track, the playhead) — and the transcript lines, the one playing now in bold. A stretch or a
// line plays from its start (click or Enter); Space plays and pauses while the player has the
// focus. The lines are the list's recycled rows.
ListView {
    id: view
    property RecordingPlayerModel player: null
    property var statusLines: []

    objectName: "gazebo-recording-player"
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    model: player ? player.lines : null
    Accessible.role: Accessible.Grouping
    Accessible.name: "Плеер записи беседки"
    Keys.onSpacePressed: if (view.player && view.player.canToggle) view.player.toggle()

    header: Column {
        id: head
        width: view.width
        Repeater {
            model: view.statusLines
            delegate: AppText {
                required property string modelData
                width: head.width
                bottomPadding: 12
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                color: Theme.colors.textSecondary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            spacing: 8
            CircleButton {
                id: toggle
                objectName: "recording-replay-toggle"
                size: 40
                anchors.verticalCenter: parent.verticalCenter
                glyph: view.player && view.player.playing ? 0xE12E : 0xE13C
                busy: view.player ? view.player.preparing : false
                hasAction: view.player ? view.player.canToggle : false
                tooltip: view.player ? view.player.toggleLabel : "Воспроизвести"
                iconColor: Theme.colors.textPrimary
                Keys.onSpacePressed: (event) => { event.accepted = true; view.player.toggle() }
                onClicked: view.player.toggle()
            }
            AppText {
                objectName: "recording-replay-time"
                anchors.verticalCenter: parent.verticalCenter
                text: view.player ? view.player.timeText : ""
                font.pixelSize: 14
                color: Theme.colors.textPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        AppText {
            objectName: "recording-replay-error"
            visible: view.player !== null && view.player.failed
            topPadding: 8
            width: head.width
            text: "Не удалось загрузить запись"
            color: Theme.colors.danger
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: visible ? text : ""
        }
        Item { width: 1; height: 12 }
        Repeater {
            model: view.player ? view.player.lanes : null
            delegate: Item {
                id: laneRow
                required property string name
                required property color laneColor
                required property var stretches
                width: head.width
                height: 26
                AppText {
                    id: speaker
                    width: 96
                    anchors.verticalCenter: parent.verticalCenter
                    text: laneRow.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: Theme.colors.textSecondary
                }
                Rectangle {
                    id: track
                    anchors.left: speaker.right
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 18
                    radius: 4
                    color: Theme.colors.cardSurface
                    Repeater {
                        model: laneRow.stretches
                        delegate: Rectangle {
                            id: stretch
                            required property var modelData
                            readonly property point place: view.player
                                ? view.player.stretch(modelData.startMs, modelData.endMs, track.width)
                                : Qt.point(0, 0)
                            objectName: "speech-segment-" + modelData.segmentId
                            x: place.x
                            width: place.y
                            y: 3
                            height: track.height - 6
                            radius: 3
                            color: laneRow.laneColor
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.tooltip
                            Accessible.onPressAction: view.player.seek(modelData.startMs)
                            Keys.onReturnPressed: view.player.seek(modelData.startMs)
                            Keys.onEnterPressed: view.player.seek(modelData.startMs)
                            FocusRing { shown: stretch.activeFocus; controlRadius: 3 }
                            HoverHandler { id: stretchHover; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: view.player.seek(stretch.modelData.startMs) }
                            AppTooltip {
                                message: stretch.modelData.tooltip
                                shown: stretchHover.hovered
                            }
                        }
                    }
                    Rectangle {
                        objectName: "recording-playhead"
                        visible: view.player !== null && view.player.speechEndMs > 0
                        x: view.player ? view.player.playheadX(view.player.positionMs, track.width) : 0
                        width: 1
                        height: track.height
                        color: Theme.colors.textPrimary
                    }
                }
            }
        }
        Item { width: 1; height: 12 }
    }

    delegate: Item {
        id: line
        required property int index
        required property string lineId
        required property double startMs
        required property string time
        required property color lineColor
        required property string lineText
        required property bool active
        objectName: "transcript-segment-" + lineId
        width: view.width
        height: Math.max(24, body.implicitHeight + 8)
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: time + " " + lineText
        Accessible.onPressAction: view.player.seek(startMs)
        Keys.onReturnPressed: view.player.seek(startMs)
        Keys.onEnterPressed: view.player.seek(startMs)
        FocusRing { shown: line.activeFocus; controlRadius: 6 }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: view.player.seek(line.startMs) }
        AppText {
            id: stamp
            y: 4
            width: 52
            text: line.time
            font.pixelSize: 13
            color: line.lineColor
            Accessible.ignored: true
        }
        AppText {
            id: body
            y: 4
            anchors.left: stamp.right
            anchors.right: parent.right
            text: line.lineText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.weight: line.active ? 700 : 400
            color: Theme.colors.textPrimary
            Accessible.ignored: true
        }
    }
}
