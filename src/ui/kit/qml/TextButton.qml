import QtQuick
import Quillora

// A text button: no fill until hovered or pressed (the list hover fill), radius 12, at least 48
// high and 88 wide, the label 14 px semibold in accentText (or `labelColor`); a 2 px accent ring
// with keyboard focus. Enter, Return and Space press it.
AppButton {
    id: control
    property string label: ""
    property bool hasAction: true
    property color labelColor: Theme.colors.accentText

    implicitWidth: Math.max(88, labelText.implicitWidth + 32)
    implicitHeight: 48
    enabled: hasAction
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 12
        color: control.enabled && (control.pressed || control.hovered) ? Theme.listState.hover : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.colors.accent
    }
    contentItem: AppText {
        id: labelText
        text: control.label
        textStyle: Theme.typography.button
        color: control.enabled ? control.labelColor : Theme.colors.controlIcon
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
