import QtQuick
import Quillora

// One button of the wide layout's navigation rail: a 42 x 42 square of radius 12 filled with the
// selected-row colour when selected and the hover colour while hovered or held; a 20 px icon in
// textPrimary when selected and controlIcon otherwise; the unread badge (accent, onAccent text,
// a 2 px ring in insetSurface) at the top right. Held down it grows to 1.06 (120 ms in, 180 ms
// back, ease-out-back): tap down marks it pressed, tap up and cancel clear it, a tap calls
// `tapped`. Accessibility reads the label and, while something is unread,
// " — непрочитанных: " and the count, as a page tab. Its key is "rail-button-" followed by the
// label; the keyboard reaches it with Tab and picks it with Space or Enter.
//
//     RailButton { glyph: 0xE116; label: "Чаты"; selected: rail.section === "chats"; unread: 3 }
Item {
    id: root
    property int glyph: 0
    property string label: ""
    property bool selected: false
    property int unread: 0
    readonly property bool pressed: rules.pressed
    readonly property color inkColor: selected ? Theme.colors.textPrimary : Theme.colors.controlIcon
    signal tapped()

    objectName: "rail-button-" + label
    implicitWidth: 42
    implicitHeight: 42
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
        color: rules.fill === "selected" ? Theme.listState.selected
             : rules.fill === "hovered" ? Theme.listState.hover
             : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        glyph: root.glyph
        size: 20
        color: root.inkColor
    }
    Rectangle {
        objectName: "rail-button-badge"
        visible: rules.badgeText.length > 0
        height: 18
        width: Math.max(18, badgeLabel.implicitWidth + 10)
        radius: 9
        x: root.width - width + 5
        y: -5
        color: Theme.colors.accent
        border.width: 2
        border.color: Theme.colors.insetSurface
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
