import QtQuick
import Quillora

// The round jump-to-newest button: 38 px, a downward chevron of 18 px, the tooltip and name
// "К последним сообщениям". It fades in or out over 140 ms and takes no input while hidden.
CircleButton {
    id: button
    property bool shown: false

    objectName: "conversation-jump-to-newest"
    size: 38
    glyph: 0xE06D
    iconSize: 18
    tooltip: "К последним сообщениям"
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    activeFocusOnTab: shown
    Behavior on opacity {
        enabled: !Kit.disableAnimations
        NumberAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOut }
    }
}
