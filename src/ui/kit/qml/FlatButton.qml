import QtQuick
import Quillora

// The filled full-width button: at least 48 high, radius 12, label 14 px semibold (one line,
// ellipsis) with an optional 16 px icon and 8 px before it, or a 16 px spinner while busy.
// Colours: `background` when given, else disabled (not busy) / pressed / hovered / primary;
// a busy button keeps the enabled colours; keyboard focus looks like hover.
AppButton {
    id: control
    property string label: ""
    property int glyph: 0
    property bool busy: false
    property bool hasAction: true
    // Fixed colours for every state, disabled included (undefined: the theme's).
    property var backgroundColor: undefined
    property var foregroundColor: undefined
    readonly property bool hasBackground: backgroundColor !== undefined
    readonly property bool hasForeground: foregroundColor !== undefined
    readonly property bool active: hasAction && !busy
    readonly property bool dimmed: !hasAction && !busy
    readonly property color faceColor: hasBackground ? backgroundColor
                                     : dimmed ? Theme.control.disabled
                                     : pressed ? Theme.control.actionPressed
                                     : (hovered || visualFocus) ? Theme.control.actionHovered
                                     : Theme.control.primary
    readonly property color inkColor: hasForeground ? foregroundColor
                                    : dimmed ? Theme.toast.disabledAction
                                    : Theme.control.onPrimary

    implicitWidth: Math.max(48, labelText.implicitWidth + (glyph > 0 ? 24 : 0) + 48)
    implicitHeight: 48
    enabled: active
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    // Enter acts like Space, as on a focused button of the platform.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: 12
        color: control.faceColor
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            // Made only for a button with an icon: most have none, and an icon lays out text.
            Loader {
                active: control.glyph > 0
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Icon {
                    glyph: control.glyph
                    size: 16
                    color: control.inkColor
                }
            }
            AppText {
                id: labelText
                width: Math.min(implicitWidth, control.width - 48 - (control.glyph > 0 ? 24 : 0))
                text: control.label
                textStyle: Theme.typography.button
                color: control.inkColor
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: control.busy
            width: 16
            height: 16
            color: control.hasForeground ? control.foregroundColor : Theme.control.onPrimary
        }
    }
}
