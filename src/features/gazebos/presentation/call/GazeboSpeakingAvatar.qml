import QtQuick
import Quillora

// The compact list's avatar ("gazebo-speaking-avatar-" + identity): the first letter of the
// name on the identity colour inside 3 of margin and a 3 px ring, the ring green with a soft
// green glow while the person speaks; changes take 80 ms (ease out).
Item {
    id: avatar
    property string identity: ""
    property string displayName: ""
    property string letter: ""
    property bool speaking: false
    property real size: 36

    objectName: "gazebo-speaking-avatar-" + identity
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: speaking ? displayName + " говорит" : displayName

    Shadows {
        radius: avatar.size / 2
        opacity: avatar.speaking ? 1 : 0
        shadows: [{ color: Qt.rgba(0x45 / 255, 0xCF / 255, 0x91 / 255, 0.34), dx: 0, dy: 0,
                    blur: 12, spread: 1 }]
        Behavior on opacity {
            NumberAnimation { duration: 80; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOut }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: avatar.speaking ? Theme.colors.success : "transparent"
        Behavior on border.color { ColorAnimation { duration: 80 } }
    }
    AvatarInitials {
        x: 6
        y: 6
        size: avatar.size - 12
        color: Kit.identityColor(avatar.identity)
        initials: avatar.letter
    }
}
