import QtQuick
import Quillora

// The current workspace in the settings overview: the initial on an accent tile, the name over
// the role, and the switch glyph; the whole item opens the workspace switcher.
AppButton {
    id: control
    property string initial: "Q"
    property string name: ""
    property string role: ""

    objectName: "settings-workspace"
    implicitWidth: 320
    implicitHeight: 64
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: role
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: 12
        color: Theme.colors.hoverSurface
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.textPrimary
            opacity: control.pressed ? 0.1 : (control.hovered || control.visualFocus) ? 0.04 : 0
        }
        FocusRing { shown: control.visualFocus; controlRadius: 12 }
    }
    contentItem: Item {
        Rectangle {
            id: tile
            x: 12
            width: 40
            height: 40
            radius: 10
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.colors.accent
            AppText {
                anchors.centerIn: parent
                text: control.initial
                font.pixelSize: 18
                font.weight: Font.Bold
                color: "white"
            }
        }
        Column {
            x: tile.x + tile.width + 12
            width: parent.width - x - 44
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                objectName: "settings-workspace-name"
                width: parent.width
                text: control.name
                textStyle: Theme.typography.bodyMedium
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                width: parent.width
                text: control.role
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Icon {
            objectName: "settings-workspace-switch"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE211 // repeat
            size: 18
            color: Theme.colors.textMuted
        }
    }
}
