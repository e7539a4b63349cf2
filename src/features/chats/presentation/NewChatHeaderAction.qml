import QtQuick
import Quillora

// The header action of the new chat screen: a pill on the glass surface holding its label (in
// the muted colour and inert while disabled), or a small ring while a group is being created.
AppButton {
    id: control
    property string label: ""
    property bool busy: false
    property bool actionEnabled: true

    implicitWidth: Math.max(64, text.implicitWidth + 32)
    implicitHeight: 40
    enabled: actionEnabled && !busy
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: GlassSurface {
        radius: height / 2
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.colors.textPrimary
            opacity: !control.enabled ? 0 : control.pressed ? 0.1 : control.hovered ? 0.04 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: control.visualFocus ? 2 : 0
            border.color: Theme.colors.accent
        }
    }
    contentItem: Item {
        AppText {
            id: text
            anchors.centerIn: parent
            visible: !control.busy
            text: control.label
            textStyle: Theme.typography.button
            color: control.actionEnabled ? Theme.colors.accentText : Theme.colors.textMuted
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: control.busy
        }
    }
}
