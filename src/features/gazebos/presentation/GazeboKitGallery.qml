import QtQuick
import Quillora

// The gallery's group of gazebo and people pieces, drawn from canned values: the call button,
// an invitation card, presence strips, the group action, the recording marks, contact cards and
// a profile card.
GallerySection {
    id: section
    heading: "Беседки и люди"

    readonly property var anna: ({
        userId: "u1", title: "Анна Смирнова", initials: "АС", avatarColor: Kit.identityColor("u1"),
        presence: "online", online: true, presenceText: "В сети", hasAvatarUrl: false, avatarUrl: "",
        email: "anna@example.com", jobTitle: "Дизайнер интерфейсов", about: "Рисую экраны звонков",
        subtitle: "anna@example.com"
    })
    readonly property var boris: ({
        userId: "u2", title: "Борис Орлов", initials: "БО", avatarColor: Kit.identityColor("u2"),
        presence: "offline", online: false, presenceText: "Был(а) в сети вчера в 23:05",
        hasAvatarUrl: false, avatarUrl: "", email: "", jobTitle: "", about: "", subtitle: ""
    })
    readonly property var people: [
        { userId: "u1", displayName: "Анна Смирнова" }, { userId: "u2", displayName: "Борис Орлов" },
        { userId: "u3", displayName: "вера" }, { userId: "u4", displayName: "Глеб" },
        { userId: "u5", displayName: "" }
    ]

    Flow {
        width: section.width
        spacing: 12
        GazeboCallActionButton { mode: "join" }
        GazeboCallActionButton { mode: "hangup" }
        GazeboCallActionButton { mode: "join"; hasAction: false }
    }
    GazeboInvitationCard {
        width: 300
        gazeboTitle: "Планёрка"
        statusLine: "Анна Смирнова приглашает вас присоединиться"
        showAction: true
        hasAction: true
        actionKey: "gazebo-invitation-accept-gallery"
    }
    Flow {
        width: section.width
        spacing: 16
        GazeboParticipantPresence { participants: section.people.slice(0, 1) }
        GazeboParticipantPresence { participants: section.people.slice(0, 3) }
        GazeboParticipantPresence { participants: section.people; showParticipantCount: true }
        GazeboParticipantPresence { participants: section.people; avatarSize: 22; overlap: 7 }
        GroupGazeboNavAction {}
    }
    Row {
        spacing: 16
        GazeboRecordingStatus { duration: "07:05" }
        GazeboRecordingStatus { duration: "1:02:09"; compact: true; anchors.verticalCenter: parent.verticalCenter }
    }
    Column {
        width: 380
        WorkspaceContactCard { width: parent.width; user: section.anna; hasTap: true }
        WorkspaceContactCard { width: parent.width; user: section.boris; hasTap: true; selected: true }
        WorkspaceContactCard { width: parent.width; user: section.anna; compact: true; hasTap: true }
    }
    UserProfileCard {
        width: 360
        model: QtObject {
            property bool hasUser: true
            property var user: section.anna
            property bool gone: false
            property string unavailableText: ""
            property string staleNote: ""
            property bool canMessage: true
        }
    }
}
