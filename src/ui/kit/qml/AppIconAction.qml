import QtQuick
import Quillora

// A 40 x 40 icon button: transparent, 16 px icon in textTertiary, highlight radius 12.
AppButton {
    id: control
    property int glyph: 0
    property string tooltip: ""
    property bool hasAction: true
    property real iconSize: 16
    property color iconColor: Theme.colors.textTertiary
    property color highlight: Theme.glass.interactiveFill
    property real highlightRadius: 12

    implicitWidth: 40
    implicitHeight: 40
    enabled: hasAction
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    // Enter acts like Space, as on a focused button of the platform.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: control.highlightRadius
        color: control.pressed ? Qt.rgba(control.highlight.r, control.highlight.g, control.highlight.b,
                                         Math.min(1, control.highlight.a * 1.6))
                               : control.highlight
        visible: control.enabled && (control.hovered || control.pressed || control.visualFocus)
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            glyph: control.glyph
            size: control.iconSize
            color: control.iconColor
            opacity: control.enabled ? 1 : 0.38
        }
    }
    // The tooltip is made when the button is first hovered, hidden and then bound, so it waits
    // its delay as always; buttons never hovered (a list's rows hold many) make none.
    onHoveredChanged: if (hovered && tooltip.length > 0) tip.active = true
    Loader {
        id: tip
        active: false
        sourceComponent: AppTooltip {
            parent: control
            message: control.tooltip
        }
        onLoaded: item.shown = Qt.binding(() => control.hovered)
    }
}
