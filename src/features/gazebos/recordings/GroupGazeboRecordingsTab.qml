import QtQuick
import Quillora

// The recordings tab of a group's information: without the group's gazebo a spinner while the
// gazebo store loads, then "Беседка группы недоступна"; with it a scrolling list (12 px at the
// sides, 8 above, 32 below) of a card with the "Запись" switch (enabled only for a member who
// manages the gazebo, and not while saving), 12 px, and a card of the gazebo's recording
// sessions, each opening the recording history on that session.
Item {
    id: tab
    property GroupGazeboRecordingsModel model: null

    implicitWidth: 480
    implicitHeight: 800

    ProgressSpinner {
        anchors.centerIn: parent
        visible: tab.model !== null && tab.model.state === "loading"
        width: 28
        height: 28
        color: Theme.colors.accent
    }
    AppText {
        objectName: "group-gazebo-recordings-unavailable"
        anchors.centerIn: parent
        visible: tab.model !== null && tab.model.state === "noGazebo"
        text: "Беседка группы недоступна"
        color: Theme.colors.textSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    AppScrollbar {
        anchors.fill: parent
        visible: tab.model !== null && tab.model.state === "ready"
        ListView {
            id: list
            objectName: "group-gazebo-recordings"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            topMargin: 8
            bottomMargin: 32
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.DragOverBounds
            model: tab.model ? tab.model.rows : null
            Accessible.role: Accessible.List
            Accessible.name: "Записи"
            onContentYChanged: if (tab.model && moving)
                tab.model.scrolled(originY + contentHeight - contentY - height)
            onDragEnded: if (contentY < originY - 64) tab.model.reload()

            readonly property string listState: tab.model ? tab.model.listState : "loading"

            header: Column {
                width: list.width
                Rectangle {
                    width: parent.width
                    height: toggle.height
                    radius: 12
                    color: Theme.colors.cardSurface
                    GazeboSwitchRow {
                        id: toggle
                        objectName: "group-gazebo-recording-toggle"
                        x: 12
                        width: parent.width - 24
                        title: "Запись"
                        checked: tab.model ? tab.model.recordingEnabled : false
                        enabled: tab.model ? tab.model.switchEnabled : false
                        onToggled: tab.model.setRecording(!tab.model.recordingEnabled)
                    }
                }
                Item { width: 1; height: 12 }
                ProgressSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: list.listState === "loading"
                    width: 24
                    height: 24
                    color: Theme.colors.accent
                }
                Item { width: 1; height: 24; visible: list.listState === "loading" }
                Column {
                    width: parent.width
                    visible: list.listState === "failed"
                    padding: 16
                    spacing: 8
                    AppText {
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        text: tab.model ? tab.model.listErrorText : ""
                        wrapMode: Text.Wrap
                        color: Theme.colors.textSecondary
                    }
                    TextButton {
                        objectName: "group-gazebo-recordings-retry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: "Повторить"
                        onClicked: tab.model.reload()
                    }
                }
                AppText {
                    width: parent.width
                    visible: list.listState === "empty"
                    topPadding: 24
                    bottomPadding: 24
                    horizontalAlignment: Text.AlignHCenter
                    text: "Записей пока нет"
                    color: Theme.colors.textSecondary
                }
            }
            delegate: Item {
                id: entry
                required property int index
                required property string sessionId
                required property string title
                required property string subtitle
                readonly property bool first: index === 0
                readonly property bool last: index === list.count - 1
                width: list.width
                height: row.height
                clip: true
                // One card around all rows: only the first and last rows show its round ends.
                Rectangle {
                    y: entry.first ? 0 : -12
                    width: parent.width
                    height: parent.height + (entry.first ? 0 : 12) + (entry.last ? 0 : 12)
                    radius: 12
                    color: Theme.colors.cardSurface
                }
                Rectangle {
                    visible: entry.index > 0
                    x: 12
                    width: parent.width - 24
                    height: 1
                    color: Theme.colors.border
                }
                RecordingSessionRow {
                    id: row
                    objectName: "group-recording-" + entry.sessionId
                    width: parent.width
                    title: entry.title
                    subtitle: entry.subtitle
                    onActivated: tab.model.open(entry.index)
                }
            }
            footer: Item {
                width: list.width
                readonly property string kind: tab.model ? tab.model.listFooter : "none"
                height: kind === "none" ? 0 : (kind === "spinner" ? 46 : more.height)
                ProgressSpinner {
                    anchors.centerIn: parent
                    visible: parent.kind === "spinner"
                    width: 22
                    height: 22
                    color: Theme.colors.accent
                }
                Column {
                    id: more
                    width: parent.width
                    visible: parent.kind === "failure"
                    padding: 16
                    spacing: 8
                    AppText {
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        text: tab.model ? tab.model.listErrorText : ""
                        wrapMode: Text.Wrap
                        color: Theme.colors.textSecondary
                    }
                    TextButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: "Повторить"
                        onClicked: tab.model.loadMore()
                    }
                }
            }
        }
    }
}
