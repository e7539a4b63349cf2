import QtQuick
import Quillora

// Stored pictures and initials side by side for the avatar tests.
Rectangle {
    id: root
    property string url: ""
    property string brokenUrl: ""
    property real size: 64
    color: Theme.colors.background
    width: 420
    height: 120

    Row {
        x: 20
        y: 20
        spacing: 16
        AuthenticatedAvatar {
            objectName: "picture"
            avatarUrl: root.url
            name: "Ева Лебедева"
            size: root.size
            color: Kit.identityColor("u-eva")
        }
        AuthenticatedAvatar {
            objectName: "same"
            avatarUrl: root.url
            name: "Ева Лебедева"
            size: 40
            color: Kit.identityColor("u-eva")
        }
        AuthenticatedAvatar {
            objectName: "broken"
            avatarUrl: root.brokenUrl
            name: "Борис"
            size: 64
            color: Kit.identityColor("u-boris")
        }
        AuthenticatedAvatar {
            objectName: "ready"
            avatarUrl: root.url
            name: "Ева"
            size: 64
            showReadyMark: true
        }
        Avatar {
            objectName: "presence"
            seed: "u-gleb"
            initials: "ГЛ"
            size: 64
            statusSize: 16
            presence: "busy"
        }
    }
}
