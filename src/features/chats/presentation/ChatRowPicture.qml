import QtQuick
import Quillora

// The picture of a chat or thread row, from the row's values: "initials" (an Avatar with the initials, the peer's presence dot and the peer's
// or chat's stored picture over it), "image" (the chat's own stored picture), "threadOnGroup"
// (the group's picture with the thread badge at its bottom right, 2 px outside both edges) or
// "threadDisc" (a plain disc with the thread icon). Pictures load only through the avatar
// controls, which fetch from the server's own origin.
Item {
    id: root
    property string chatId: ""
    property string picture: "initials"
    property real size: 40
    property string initials: ""
    property color color: "transparent"
    property string pictureUrl: ""
    property bool presenceDot: false
    property string presence: ""
    property string groupPicture: "none"
    property string groupPictureUrl: ""
    property string groupInitials: ""
    property color groupColor: "transparent"
    property real threadBadge: 0

    readonly property int threadGlyph: 0xE40D

    objectName: "chat-picture-" + chatId
    width: size
    height: size
    Accessible.ignored: true

    Avatar {
        visible: root.picture === "initials"
        size: root.size
        initials: root.initials
        color: root.color
        pictureUrl: visible ? root.pictureUrl : ""
        presence: root.presenceDot ? root.presence : ""
        showOffline: root.presenceDot
        surface: Theme.colors.background
        Accessible.ignored: true
    }
    Loader {
        active: root.picture === "image"
        sourceComponent: AuthenticatedAvatar {
            avatarUrl: root.pictureUrl
            initials: root.initials
            size: root.size
            color: root.color
        }
    }
    Loader {
        active: root.picture === "threadOnGroup"
        objectName: active ? "chat-thread-avatar-" + root.chatId : ""
        sourceComponent: Item {
            width: root.size
            height: root.size
            Avatar {
                visible: root.groupPicture === "initials"
                size: root.size
                initials: root.groupInitials
                color: root.groupColor
                Accessible.ignored: true
            }
            Loader {
                active: root.groupPicture === "image"
                sourceComponent: AuthenticatedAvatar {
                    avatarUrl: root.groupPictureUrl
                    initials: root.groupInitials
                    size: root.size
                    color: root.groupColor
                }
            }
            Rectangle {
                objectName: "chat-thread-badge-" + root.chatId
                visible: root.threadBadge > 0
                width: root.threadBadge
                height: root.threadBadge
                radius: width / 2
                x: root.size - width + 2
                y: root.size - height + 2
                color: Theme.colors.accent
                border.width: 2
                border.color: Theme.colors.background
                Icon {
                    anchors.centerIn: parent
                    glyph: root.threadGlyph
                    size: Math.round(root.threadBadge / 2)
                    color: Theme.colors.onAccent
                }
            }
        }
    }
    Rectangle {
        objectName: visible ? "chat-thread-avatar-" + root.chatId : ""
        visible: root.picture === "threadDisc"
        width: root.size
        height: root.size
        radius: width / 2
        color: Theme.colors.mutedSurface
        Icon {
            anchors.centerIn: parent
            glyph: root.threadGlyph
            size: Math.round(0.42 * root.size)
            color: Theme.colors.textTertiary
        }
    }
}
