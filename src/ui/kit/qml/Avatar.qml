import QtQuick
import Quillora

// The round avatar of a person, chat or workspace: the initials on `color` (or the stored
// picture at `pictureUrl`, see AuthenticatedAvatar) and, when a `presence` is given or `online`
// or `showOffline` is set, a status dot `statusSize` across at the bottom right with a 2 px ring
// in `surface`: danger for busy, success for online, warning for away, placeholderSurface for
// offline or unknown, announced as "Занят", "В сети", "Отошёл" or "Не в сети".
//
//     Avatar { seed: user.id; initials: Kit.initialsOf(user.displayName); presence: "online" }
//
// `seed` (the id) gives the identity colour; `presence` is a PresenceStatus name or "".
// The values themselves (seed, initials, color, size, online, presence, showOffline, statusSize,
// statusOpacity, surface, pictureUrl) and the dot they make (`dot`, its `dotLabel` and
// `dotColor`) live in AvatarBase, so a recycled avatar leaves the script engine nothing to
// collect.
AvatarBase {
    id: root
    surface: Theme.colors.menuSurface

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: dotLabel
    // Without a status the avatar says nothing that the name beside it does not.
    Accessible.ignored: dot === 0

    AvatarInitials {
        visible: root.pictureUrl.length === 0
        size: root.size
        color: root.color
        initials: root.initials
    }
    Loader {
        active: root.pictureUrl.length > 0
        sourceComponent: AuthenticatedAvatar {
            avatarUrl: root.pictureUrl
            initials: root.initials
            size: root.size
            color: root.color
        }
    }
    Rectangle {
        objectName: "avatar-status"
        visible: root.dot > 0
        x: root.size - width
        y: root.size - height
        width: root.statusSize
        height: root.statusSize
        radius: width / 2
        opacity: root.statusOpacity
        color: root.dotColor
        border.width: 2
        border.color: root.surface
    }
}
