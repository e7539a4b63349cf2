import QtQuick
import Quillora

// One tab of the compact layout's bottom bar: a 24 px icon and, 2 px below it, the label on one
// line (10 px, weight 600 when selected and 500 otherwise), both in textPrimary when selected
// and controlIcon otherwise. The selected icon grows to 1.06 (220 ms, ease-out-cubic) and the
// label's colour and weight follow over 220 ms; the whole tab grows to 1.06 while held (120 ms
// in, 180 ms back, ease-out-back). Taps are taken over the whole tab; its key is
// "bottom-bar-tab-" followed by the label. A screen reader finds it as a page tab named by its
// label; the keyboard reaches it with Tab and picks it with Space or Enter.
//
//     GlassTab { glyph: 0xE116; label: "Чаты"; selected: bar.section === "chats"; onTapped: ... }
Item {
    id: root
    property int glyph: 0
    property string label: ""
    property bool selected: false
    readonly property bool pressed: tap.pressed
    readonly property color inkColor: selected ? Theme.colors.textPrimary : Theme.colors.controlIcon
    property real labelWeight: selected ? 600 : 500
    signal tapped()

    objectName: "bottom-bar-tab-" + label
    implicitWidth: Math.max(64, column.implicitWidth + 16)
    implicitHeight: 56
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: root.tapped()
    // Reached with Tab like any control; Space or Enter picks it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()

    scale: pressed ? 1.06 : 1.0
    Behavior on scale {
        NumberAnimation {
            duration: root.pressed ? 120 : 180
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.curves.easeOutBack
        }
    }
    Behavior on labelWeight { NumberAnimation { duration: 220 } }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 2
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: root.glyph
            size: 24
            color: root.inkColor
            scale: root.selected ? 1.06 : 1.0
            Behavior on scale {
                NumberAnimation {
                    duration: 220
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.curves.easeOutCubic
                }
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            textStyle: Theme.typography.labelSmall
            color: root.inkColor
            font.weight: Math.round(root.labelWeight / 100) * 100
            maximumLineCount: 1
            elide: Text.ElideRight
            Behavior on color { ColorAnimation { duration: 220 } }
        }
    }
    FocusRing {
        shown: root.activeFocus
        controlRadius: 12
    }
    TapHandler {
        id: tap
        onTapped: root.tapped()
    }
}
