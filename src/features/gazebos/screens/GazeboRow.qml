import QtQuick
import Quillora

// One row of the gazebos screen (a delegate of GazeboScreenRows): at least 60 high, rounded 12,
// the hover fill and the selected fill of the list states; the marker 22 wide and 12 of gap, the
// title (muted when switched off), the compact recording status of the selected row, and the
// presence strip (30, overlap 9) or "Отключена". Keys "gazebo-surface-<id>" and "gazebo-<id>".
FocusScope {
    id: row
    required property string gazeboId
    required property string title
    required property bool selected
    required property bool switchedOff
    required property string marker
    required property bool showsPeople
    required property var participants
    required property int index
    property GazebosScreenModel screenModel: null
    property var recording: null
    // A pooled row is only culled from drawing: hidden, so screen readers do not hear a row
    // that left the list.
    property bool pooled: false
    visible: !pooled
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    objectName: "gazebo-" + gazeboId
    height: Math.max(60, content.implicitHeight + 20)
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title + (row.switchedOff ? ", Отключена" : "")
    Accessible.focusable: true
    Accessible.onPressAction: row.activate()

    function activate() { if (screenModel) screenModel.activate(gazeboId) }
    function openMenuAt(x, y) {
        if (!screenModel || !screenModel.canManage)
            return
        const at = row.mapToItem(null, x, y)
        screenModel.openMenu(gazeboId, at.x, at.y)
    }
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Keys.onMenuPressed: openMenuAt(0, height)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            openMenuAt(0, height)
            event.accepted = true
        }
    }

    Rectangle {
        id: surface
        objectName: "gazebo-surface-" + row.gazeboId
        anchors.fill: parent
        radius: 12
        color: row.selected ? Theme.listState.selected
               : hover.hovered ? Theme.listState.hover : "transparent"
    }
    FocusRing {
        shown: row.activeFocus
        controlRadius: 12
    }
    HoverHandler { id: hover }
    // A click also puts the focus on the row, so the keyboard goes on from there.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: { row.forceActiveFocus(); row.activate() }
        onLongPressed: { row.forceActiveFocus(); row.openMenuAt(0, row.height) }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => {
            row.forceActiveFocus()
            row.openMenuAt(point.position.x, point.position.y)
        }
    }

    Row {
        id: content
        x: 12
        width: row.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Item {
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                visible: row.marker !== "sleeping"
                glyph: row.marker === "off" ? 0xE1AC : 0xE1AB // volume-x, volume-2
                size: 20
                color: row.marker === "off" ? Theme.colors.textMuted : Theme.colors.accent
            }
            AppText {
                objectName: "gazebo-sleeping"
                anchors.centerIn: parent
                visible: row.marker === "sleeping"
                text: "zZ"
                font.italic: true
                font.bold: true
                color: Theme.colors.textSecondary
            }
        }
        Column {
            width: content.width - 34 - trailing.width - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.weight: Font.Medium
                color: row.switchedOff ? Theme.colors.textMuted : Theme.colors.textPrimary
            }
            Loader {
                objectName: "gazebo-recording-" + row.gazeboId
                active: row.recording !== null && row.recording !== undefined
                        && row.recording.shown === true
                visible: active
                sourceComponent: GazeboRecordingStatus {
                    compact: true
                    duration: row.recording ? row.recording.duration : ""
                }
            }
        }
        Item {
            id: trailing
            width: row.switchedOff ? offText.implicitWidth : strip.width
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                id: offText
                anchors.verticalCenter: parent.verticalCenter
                visible: row.switchedOff
                text: "Отключена"
                font.pixelSize: 12
                color: Theme.colors.textMuted
            }
            GazeboParticipantPresence {
                id: strip
                anchors.verticalCenter: parent.verticalCenter
                visible: row.showsPeople
                participants: row.showsPeople ? row.participants : []
                avatarSize: 30
                overlap: 9
                showParticipantCount: row.screenModel ? row.screenModel.showParticipantCount : false
                surface: Theme.colors.background
            }
        }
    }
}
