import QtQuick
import Quillora

// A round glass button: `size` across, glass fill and border, an icon of `iconSize` (21 px by
// default; a 16 px spinner while busy), an optional 11 px badge 5 px from the top-right.
// Enabled when it has an action and is not busy; disabled it draws icon and badge in
// controlIcon. Held down, it grows to 1.06 in 120 ms and returns in 180 ms (ease-out-back).
// `tooltip` is its tooltip and label.
AppButton {
    id: control
    property string tooltip: ""
    property int glyph: 0
    property real iconSize: 21
    property real size: 40
    property color fill: Theme.glass.fill
    property color iconColor: Theme.colors.textSecondary
    property bool busy: false
    property bool hasAction: true
    property int badgeGlyph: 0
    property color badgeColor: iconColor
    property Item backdrop: null
    readonly property bool active: hasAction && !busy
    readonly property color contentColor: active ? iconColor : Theme.colors.controlIcon
    property bool held: false

    implicitWidth: size
    implicitHeight: size
    enabled: active
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    // Enter acts like Space, as on a focused button of the platform.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    onPressedChanged: if (held !== pressed) held = pressed

    scale: held ? 1.06 : 1.0
    Behavior on scale {
        NumberAnimation {
            duration: control.held ? 120 : 180
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.curves.easeOutBack
        }
    }

    background: GlassSurface {
        radius: 999
        fill: control.fill
        backdrop: control.backdrop
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.glass.interactiveFill
            visible: control.active && (control.hovered || control.pressed || control.visualFocus)
        }
    }
    contentItem: Item {
        Accessible.ignored: true
        Icon {
            anchors.centerIn: parent
            visible: !control.busy
            glyph: control.glyph
            size: control.iconSize
            color: control.contentColor
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: control.busy
            width: 16
            height: 16
            color: Theme.colors.textSecondary
        }
        Icon {
            visible: control.badgeGlyph > 0
            glyph: control.badgeGlyph
            size: 11
            x: parent.width - width - 5
            y: 5
            color: control.active ? control.badgeColor : Theme.colors.controlIcon
        }
    }
    AppTooltip { message: control.tooltip; shown: control.hovered }
}
