import QtQuick
import Quillora

// A stored picture in a circle `size` across, fetched with the session's token through the
// attachment downloader (the engine's avatar image provider). The initials of `name` on
// `color` show while there is no picture, while it loads and whenever anything fails; the ready
// mark wins over both when `showReadyMark` is set.
//
//     AuthenticatedAvatar { avatarUrl: user.avatarUrl; name: user.displayName; size: 40
//                           color: Kit.identityColor(user.id) }
//
// The same `avatarUrl` at a new size is decoded again from the downloader's cache, never
// downloaded twice.
Item {
    id: root
    property string avatarUrl: ""
    property string name: ""
    property string initials: Kit.initialsOf(name)
    property real size: 38
    property color color: Kit.identityColor(name)
    property bool showReadyMark: false
    readonly property bool pictureShown: picture.status === Image.Ready && picture.implicitWidth > 0

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    AvatarInitials {
        visible: !root.showReadyMark && !root.pictureShown
        size: root.size
        color: root.color
        initials: root.initials
    }
    Image {
        id: picture
        objectName: "avatar-picture"
        anchors.fill: parent
        visible: !root.showReadyMark && root.pictureShown
        source: Kit.avatarSource(root.avatarUrl)
        sourceSize: Qt.size(Math.ceil(root.size), Math.ceil(root.size))
        asynchronous: true
        // Failures are not kept by the image cache: a control placed anew asks again.
        cache: false
        smooth: true
        fillMode: Image.PreserveAspectCrop
    }
    AvatarReadyMark {
        visible: root.showReadyMark
        size: root.size
    }
}
