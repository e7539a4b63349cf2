import QtQuick
import Quillora

// An outlined button of the workspace screens: 44 high, radius 12, a 1 px border, an optional
// 16 px icon 8 px before the label (14 px semibold, `color`); the list hover fill when hovered
// or pressed, a 2 px accent ring with keyboard focus. Enter, Return and Space press it.
AppButton {
    id: control
    property string label: ""
    property int glyph: 0
    property bool hasAction: true
    property color color: Theme.colors.textPrimary

    implicitWidth: Math.max(88, row.implicitWidth + 32)
    implicitHeight: 44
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
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.colors.accent : Theme.colors.borderStrong
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                visible: control.glyph !== 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: control.glyph
                size: 16
                color: control.enabled ? control.color : Theme.colors.controlIcon
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.label
                textStyle: Theme.typography.button
                color: control.enabled ? control.color : Theme.colors.controlIcon
                maximumLineCount: 1
            }
        }
    }
}
