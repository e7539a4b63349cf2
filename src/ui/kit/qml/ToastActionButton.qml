import QtQuick
import Quillora

// The toast's text button: label 14 px semibold, centred, up to 2 lines; padding 8 x 0; at
// least 48 x 48; radius 6; accent label, textTertiary when disabled; focus fill while hovered or
// focused, at alpha 0.75 while pressed.
AppButton {
    id: control
    objectName: "app-toast-action"
    property string label: ""
    property real maxWidth: 200

    hoverEnabled: true
    width: Math.max(48, Math.min(maxWidth, labelText.implicitWidth + 16))
    height: Math.max(48, labelText.implicitHeight)
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    // Enter acts like Space, as on a focused button of the platform.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: 6
        color: !control.enabled ? "transparent"
             : control.pressed ? Qt.rgba(Theme.toast.focusFill.r, Theme.toast.focusFill.g, Theme.toast.focusFill.b, 0.75)
             : (control.hovered || control.visualFocus) ? Theme.toast.focusFill
             : "transparent"
    }
    contentItem: Item {
        AppText {
            id: labelText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, control.width - 16)
            text: control.label
            textStyle: Theme.typography.button
            color: control.enabled ? Theme.toast.action : Theme.toast.disabledAction
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
