import QtQuick
import Quillora

// Someone else's message in a group: a 28 px column, a 6 px gap and the bubble, aligned to the
// bottom. The column shows the sender's 28 px avatar (8 px below it) beside the newest message
// of each run only.
Item {
    id: root
    property bool showAvatar: false
    property string initials: ""
    property color avatarColor: Theme.colors.accent
    property string avatarUrl: ""
    default property alias bubble: holder.data
    // The holder is a Column, whose height is worked out in C++: reading childrenRect here
    // would make a script object for the rectangle each time the bubble changes size.
    implicitHeight: holder.height
    // Only the newest message of a run shows the avatar; the rows above it make none.
    Loader {
        active: root.showAvatar && (root.initials.length > 0 || root.avatarUrl.length > 0)
        visible: active
        y: root.height - height - 8
        sourceComponent: Avatar {
            objectName: "group-row-avatar"
            size: 28
            initials: root.initials
            color: root.avatarColor
            pictureUrl: root.avatarUrl
        }
    }
    Column {
        id: holder
        x: 28 + 6
        width: root.width - x
    }
}
