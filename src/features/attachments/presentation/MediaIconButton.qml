import QtQuick
import Quillora

// A white mark on the dark media pages (viewer, player, avatar editor): `glyph` at `iconSize`,
// a 16 px spinner instead while `busy`, a faint disc on hover and keyboard focus. `tooltip` is
// its tooltip and its accessible name; Enter and Space press it.
AppButton {
    id: control
    property string tooltip: ""
    property int glyph: 0
    property real iconSize: 18
    property bool busy: false

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Keys.onReturnPressed: if (enabled) control.clicked()
    Keys.onEnterPressed: if (enabled) control.clicked()

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(1, 1, 1, control.pressed ? 0.2 : 0.12)
        visible: control.enabled && (control.hovered || control.visualFocus || control.pressed)
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.control.selectedBorder
    }
    contentItem: Item {
        Accessible.ignored: true
        Icon {
            anchors.centerIn: parent
            visible: !control.busy
            glyph: control.glyph
            size: control.iconSize
            color: "white"
            opacity: control.enabled ? 1 : 0.4
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: control.busy
            width: 16
            height: 16
            color: "white"
        }
    }
    AppTooltip { message: control.tooltip; shown: control.hovered }
}
