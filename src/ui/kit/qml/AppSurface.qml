import QtQuick
import Quillora

// A raised panel: mutedSurface fill, a border, corner radius and shadows; every change of these
// animates over `duration` with an ease-in-out cubic curve. No inner padding.
Item {
    id: root
    default property alias content: body.data
    property color color: Theme.colors.mutedSurface
    property color borderColor: Theme.colors.border
    property real borderWidth: 0
    property real radius: 0
    property var shadows: []
    property bool clipContent: false
    property int duration: 200

    Shadows { radius: root.radius; shadows: root.shadows; opacity: root.shadows.length > 0 ? 1 : 0 }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: root.radius
        color: root.color
        border.color: root.borderColor
        border.width: root.borderWidth
        Behavior on color { ColorAnimation { duration: root.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeInOutCubic } }
        Behavior on border.color { ColorAnimation { duration: root.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeInOutCubic } }
        Behavior on radius { NumberAnimation { duration: root.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeInOutCubic } }
    }
    Item {
        id: body
        anchors.fill: parent
        clip: root.clipContent
    }
}
