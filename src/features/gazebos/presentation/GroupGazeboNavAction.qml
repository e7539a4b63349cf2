import QtQuick
import Quillora

// The gazebo action of a group conversation's header, redrawn on every change of the gazebo
// store: with people there, their strip (30, overlap 9, no count) in a tappable area of radius
// 20 (key "group-gazebo-participants"); nobody there, a 40 round join button "Подключиться к
// беседке" (key "group-gazebo-join"). Either emits `join()`.
Item {
    id: root
    property QtObject store: null
    property string gazeboId: ""
    signal join()
    readonly property int count: activity.count

    implicitWidth: count > 0 ? participants.implicitWidth : joinButton.implicitWidth
    implicitHeight: count > 0 ? participants.implicitHeight : joinButton.implicitHeight

    GazeboActivityWatch {
        id: activity
        store: root.store
        gazeboId: root.gazeboId
    }

    AppButton {
        id: participants
        objectName: "group-gazebo-participants"
        visible: root.count > 0
        implicitWidth: strip.width + 8
        implicitHeight: strip.height + 18
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.count + " в беседке. Подключиться"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: root.join()
        background: Rectangle {
            radius: 20
            color: Theme.glass.interactiveFill
            visible: participants.hovered || participants.pressed || participants.visualFocus
        }
        contentItem: Item {
            GazeboParticipantPresence {
                id: strip
                anchors.centerIn: parent
                participants: activity.participants
                avatarSize: 30
                overlap: 9
                Accessible.ignored: true
            }
        }
        AppTooltip { message: root.count + " в беседке · Подключиться"; shown: participants.hovered }
    }

    CircleButton {
        id: joinButton
        objectName: "group-gazebo-join"
        visible: root.count === 0
        size: 40
        tooltip: "Подключиться к беседке"
        glyph: 0xE227 // tent: the gazebo
        iconSize: 18
        onClicked: root.join()
    }
}
