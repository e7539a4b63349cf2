import QtQuick
import Quillora

// One button of the wide layout's navigation rail: a 40 x 40 tile of radius 12, filled with the
// hover colour while the pointer is over it and it is not selected, else transparent (120 ms);
// a 20 px icon in the strong accent (accentText) when selected, textSecondary while hovered and
// textTertiary otherwise; while something is unread a badge pill (at least 16 wide, a 2 px ring
// in the rail colour, danger when `highlighted` and accent otherwise, white text, "99+" above
// 99) overhangs the top-right corner by 2 px up and 4 px out. Held down it grows to 1.06
// (120 ms in, 180 ms back, ease-out-back): tap down marks it pressed, tap up and cancel clear
// it, a tap calls `tapped`. Accessibility reads the label and, while something is unread,
// " — непрочитанных: " and the count, as a page tab with its selected state. Its key is
// "rail-button-" followed by the label; the keyboard reaches it with Tab and picks it with Space
// or Enter.
//
//     RailButton { glyph: 0xE565; label: "Чаты"; selected: rail.section === "chats"; unread: 3 }
Item {
    id: root
    property int glyph: 0
    property string label: ""
    property bool selected: false
    property int unread: 0
    property bool highlighted: false
    readonly property bool pressed: rules.pressed
    readonly property color inkColor: selected ? Theme.colors.accentText
                                      : hover.hovered ? Theme.colors.textSecondary
                                      : Theme.colors.textTertiary
    signal tapped()

    objectName: "rail-button-" + label
    implicitWidth: 40
    implicitHeight: 40
    Accessible.role: Accessible.PageTab
    Accessible.name: rules.accessibleLabel
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: root.tapped()
    // Reached with Tab like any control; Space or Enter picks it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()

    RailButtonState {
        id: rules
        label: root.label
        unread: root.unread
        selected: root.selected
        hovered: hover.hovered
        onTapped: root.tapped()
    }

    scale: rules.pressed ? 1.06 : 1.0
    Behavior on scale {
        NumberAnimation {
            duration: rules.pressed ? 120 : 180
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.curves.easeOutBack
        }
    }

    Rectangle {
        objectName: "rail-button-fill"
        anchors.fill: parent
        radius: 12
        color: rules.fill === "hovered" ? Theme.colors.hoverSurface : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Icon {
        anchors.centerIn: parent
        glyph: root.glyph
        size: 20
        color: root.inkColor
    }
    // The ring in the rail colour, so the pill reads as cut out of the rail; the pill sits 2 px
    // above the tile and 4 px beyond its right edge.
    Rectangle {
        objectName: "rail-button-badge-ring"
        visible: rules.badgeText.length > 0
        x: badge.x - 2
        y: badge.y - 2
        width: badge.width + 4
        height: badge.height + 4
        radius: height / 2
        color: Theme.colors.insetSurface
    }
    Rectangle {
        id: badge
        objectName: "rail-button-badge"
        visible: rules.badgeText.length > 0
        height: 16
        width: Math.max(16, badgeLabel.implicitWidth + 8)
        radius: height / 2
        x: root.width + 4 - width
        y: -2
        color: root.highlighted ? Theme.colors.danger : Theme.colors.accent
        AppText {
            id: badgeLabel
            anchors.centerIn: parent
            text: rules.badgeText
            font.pixelSize: 10
            font.weight: Font.Bold
            color: Theme.colors.onAccent
            lineHeight: 12
        }
    }

    FocusRing {
        shown: root.activeFocus
        controlRadius: 12
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        // Keeps the press until the button is let go: let go outside it, the tap is cancelled.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        // A release that was no tap (held too long, dragged away) also ends the press.
        onPressedChanged: pressed ? rules.tapDown() : rules.tapCancel()
        onTapped: rules.tapUp()
        onCanceled: rules.tapCancel()
    }
}
