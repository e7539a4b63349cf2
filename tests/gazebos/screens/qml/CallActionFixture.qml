import QtQuick
import Quillora

// The call button in its three states: join, hang-up, and join without an action.
Rectangle {
    color: Theme.colors.background
    Row {
        anchors.centerIn: parent
        spacing: 48
        Repeater {
            model: [
                { key: "join", mode: "join", action: true, caption: "Подключиться" },
                { key: "hangup", mode: "hangup", action: true, caption: "Покинуть беседку" },
                { key: "disabled", mode: "join", action: false, caption: "Без действия" }
            ]
            Column {
                required property var modelData
                spacing: 12
                AppText { text: modelData.caption; textStyle: Theme.typography.secondary }
                Item {
                    width: 160
                    height: 60
                    GazeboCallActionButton {
                        objectName: "action-" + modelData.key
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        mode: modelData.mode
                        hasAction: modelData.action
                    }
                }
            }
        }
    }
}
