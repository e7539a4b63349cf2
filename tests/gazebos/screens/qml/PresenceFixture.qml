import QtQuick
import Quillora

// Presence strips of 1, 3 and 5 people at both sizes, with and without the count, and the
// group action over the store for an empty gazebo and one with people.
Rectangle {
    id: root
    property QtObject store: null
    property string emptyGazebo: ""
    property string busyGazebo: ""
    readonly property var people: [
        { userId: "u1", displayName: "Анна Смирнова" }, { userId: "u2", displayName: "Борис Орлов" },
        { userId: "u3", displayName: "вера" }, { userId: "u4", displayName: "Глеб Жуков" },
        { userId: "u5", displayName: "" }
    ]
    color: Theme.colors.background

    Column {
        x: 24
        y: 24
        spacing: 20
        Repeater {
            model: [
                { size: 30, overlap: 9, count: false, caption: "30 / 9" },
                { size: 30, overlap: 9, count: true, caption: "30 / 9, с числом" },
                { size: 22, overlap: 7, count: false, caption: "22 / 7" },
                { size: 22, overlap: 7, count: true, caption: "22 / 7, с числом" }
            ]
            Row {
                id: line
                required property var modelData
                required property int index
                spacing: 32
                AppText {
                    width: 160
                    text: line.modelData.caption
                    textStyle: Theme.typography.secondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Repeater {
                    model: [1, 3, 5]
                    GazeboParticipantPresence {
                        required property int modelData
                        objectName: "strip-" + line.index + "-" + modelData
                        participants: root.people.slice(0, modelData)
                        avatarSize: line.modelData.size
                        overlap: line.modelData.overlap
                        showParticipantCount: line.modelData.count
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        Row {
            spacing: 32
            AppText {
                width: 160
                text: "Действие группы"
                textStyle: Theme.typography.secondary
                anchors.verticalCenter: parent.verticalCenter
            }
            GroupGazeboNavAction {
                objectName: "group-empty"
                store: root.store
                gazeboId: root.emptyGazebo
            }
            GroupGazeboNavAction {
                objectName: "group-busy"
                store: root.store
                gazeboId: root.busyGazebo
            }
        }
    }
}
