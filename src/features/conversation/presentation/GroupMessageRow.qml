import QtQuick
import Quillora

// A message's bubble; for someone else's message in a group, after a 28 px column and a 6 px
// gap, aligned to the bottom. The column shows the sender's 28 px avatar (8 px below it) beside
// the newest message of each run only.
Item {
    id: root
    // Whether the column and its gap stand before the bubble (someone else's, in a group).
    property bool avatarColumn: true
    property bool showAvatar: false
    // The row of the message: the avatar reads the sender's initials, colour and picture there,
    // so a recycled row's next sender passes through no script string.
    property TimelineRowBase rowValues: null
    default property alias bubble: holder.data
    // The holder is a Column, whose height is worked out in C++: reading childrenRect here
    // would make a script object for the rectangle each time the bubble changes size.
    implicitHeight: holder.height
    // Only the newest message of a run shows the avatar; the rows above it make none.
    KeptLoader {
        wanted: root.showAvatar && root.rowValues !== null
                && (root.rowValues.initials.length > 0 || root.rowValues.avatarUrl.length > 0)
        y: root.height - height - 8
        sourceComponent: Avatar {
            objectName: "group-row-avatar"
            size: 28
            initials: root.rowValues.initials
            color: root.rowValues.senderColor
            pictureUrl: root.rowValues.avatarUrl
        }
    }
    Column {
        id: holder
        x: root.avatarColumn ? 28 + 6 : 0
        width: root.width - x
    }
}
