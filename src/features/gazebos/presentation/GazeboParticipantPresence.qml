import QtQuick
import Quillora

// The overlapping avatars of the people in a gazebo (`participants`: {userId, displayName}, in
// the store's order): at most three, the earliest leftmost and each later one over the one
// before, each with an online dot 0.27 of its size; "+N" in a circle on top at the right edge
// when more are there; with `showParticipantCount` the number first, 8 before the stack.
// Nobody there: nothing drawn, no space taken. One accessibility node, "N в беседке".
Item {
    id: root
    property var participants: []
    property bool showParticipantCount: false
    property real avatarSize: 30
    property real overlap: 9
    property color surface: Theme.colors.menuSurface
    readonly property int count: participants ? participants.length : 0

    implicitWidth: geometry.count === 0 ? 0
                   : (showParticipantCount ? countText.implicitWidth + 8 : 0) + geometry.stackWidth
    implicitHeight: geometry.count === 0 ? 0 : Math.max(geometry.stackHeight, showParticipantCount ? countText.implicitHeight : 0)
    width: implicitWidth
    height: implicitHeight
    visible: geometry.count > 0
    Accessible.role: Accessible.StaticText
    Accessible.name: geometry.accessibleName

    GazeboPresenceGeometry {
        id: geometry
        count: root.count
        avatarSize: root.avatarSize
        overlap: root.overlap
    }

    AppText {
        id: countText
        objectName: "gazebo-presence-count"
        visible: root.showParticipantCount
        anchors.verticalCenter: parent.verticalCenter
        text: String(geometry.count)
        color: Theme.colors.textSecondary
        font.pixelSize: 13
        font.weight: Font.Medium
        lineHeight: Math.round(13 * 1.4)
        Accessible.ignored: true
    }

    Item {
        id: stack
        objectName: "gazebo-presence-stack"
        x: root.showParticipantCount ? countText.implicitWidth + 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        width: geometry.stackWidth
        height: geometry.stackHeight

        Repeater {
            model: geometry.visibleCount
            delegate: Avatar {
                required property int index
                readonly property var person: root.participants[index]
                objectName: "gazebo-presence-avatar-" + index
                x: geometry.xOf(index)
                z: index
                size: root.avatarSize
                seed: person ? person.userId : ""
                initials: geometry.initialsOf(person ? person.displayName : "")
                online: true
                statusSize: geometry.dotSize
                surface: root.surface
                Accessible.ignored: true
            }
        }
        Rectangle {
            objectName: "gazebo-presence-overflow"
            visible: geometry.overflow
            x: geometry.xOf(geometry.visibleCount)
            z: 10
            width: root.avatarSize
            height: root.avatarSize
            radius: width / 2
            color: Theme.colors.mutedSurface
            Accessible.ignored: true
            AppText {
                objectName: "gazebo-presence-overflow-text"
                anchors.centerIn: parent
                text: geometry.overflowText
                color: Theme.colors.textSecondary
                font.pixelSize: geometry.overflowFontSize
                font.weight: Font.DemiBold
                lineHeight: Math.round(geometry.overflowFontSize)
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
