import QtQuick
import Quillora

// One action tile of the direct chat's information screen: a rounded tile (radius 12, the
// control fill) with an 18 px icon above a short lower-case label (11 px). A button with its own
// accessible label; with `toggle`, also a toggle whose state is `checked`, drawn in the muted
// text colour while checked.
AppButton {
    id: tile
    property string label: ""
    property string accessibleLabel: label
    property int glyph: 0
    property bool toggle: false
    property bool hasAction: true
    readonly property color ink: !enabled ? Theme.colors.controlIcon
                               : toggle && checked ? Theme.colors.textMuted
                               : Theme.colors.textSecondary

    height: 60
    enabled: hasAction
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: false
    Accessible.role: Accessible.Button
    Accessible.name: accessibleLabel
    Accessible.checkable: toggle
    Accessible.checked: toggle && checked
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 12
        color: tile.enabled && (tile.hovered || tile.pressed) ? Theme.listState.hover
                                                              : Theme.colors.mutedSurface
        border.width: tile.visualFocus ? 2 : 0
        border.color: Theme.colors.accent
    }
    contentItem: Item {
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            glyph: tile.glyph
            size: 18
            color: tile.ink
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 34
            text: tile.label
            font.pixelSize: 11
            color: tile.ink
        }
    }
}
