import QtQuick
import Quillora

// The mark of a running recording with its elapsed `duration` (from GazeboRecordingTicker):
// full, a pill of the danger colour at 14 % (8 x 4 inside, key "gazebo-recording-active") with
// a 15 px dot and the time in 12 px semibold danger; compact, one line "Запись · " and the time,
// 11 px secondary. Both are one status node, "Идёт запись разговора, " and the time.
Item {
    id: root
    property string duration: ""
    property bool compact: false

    implicitWidth: compact ? compactText.implicitWidth : pill.width
    implicitHeight: compact ? compactText.implicitHeight : pill.height
    // Qt Quick 6.4 has no live-region flag: a status bar is the role screen readers read again
    // when its name changes.
    Accessible.role: Accessible.StatusBar
    Accessible.name: "Идёт запись разговора, " + duration

    Rectangle {
        id: pill
        objectName: "gazebo-recording-active"
        visible: !root.compact
        width: row.implicitWidth + 16
        height: row.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(Theme.colors.danger.r, Theme.colors.danger.g, Theme.colors.danger.b, 0.14)
        Row {
            id: row
            x: 8
            y: 4
            spacing: 4
            Item {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.centerIn: parent
                    width: 9
                    height: 9
                    radius: 4.5
                    color: Theme.colors.danger
                }
            }
            AppText {
                objectName: root.compact ? "" : "gazebo-recording-duration"
                anchors.verticalCenter: parent.verticalCenter
                text: root.duration
                color: Theme.colors.danger
                font.pixelSize: 12
                font.weight: Font.DemiBold
                lineHeight: 15
                Accessible.ignored: true
            }
        }
    }
    AppText {
        id: compactText
        objectName: root.compact ? "gazebo-recording-duration" : ""
        visible: root.compact
        text: "Запись · " + root.duration
        color: Theme.colors.textSecondary
        font.pixelSize: 11
        lineHeight: Math.round(11 * 1.1)
        Accessible.ignored: true
    }
}
