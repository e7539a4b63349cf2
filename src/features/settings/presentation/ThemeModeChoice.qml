import QtQuick
import QtQuick.Templates as T
import Quillora

// One appearance choice: the mode's glyph (accent when chosen), its label and the mark at the
// end, on a rounded flat surface with a divider border that takes the selected colour when
// chosen. A radio button template, since the accessible role a control template reports wins over
// Accessible.role; the choice itself stays with the page, so a click never checks it alone.
T.RadioButton {
    id: control
    property string mode: ""
    property int glyph: 0
    property string label: ""
    property bool selected: false

    objectName: "theme-mode-" + mode
    implicitWidth: 320
    implicitHeight: 52
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: false
    autoExclusive: false
    checked: selected
    indicator: null
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    // The template's own press and toggle actions emit no click: a screen reader's press or
    // toggle chooses the mode as a click does.
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Accessible.onToggleAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: 12
        color: control.selected ? Theme.colors.selectedSurface : "transparent"
        border.color: Theme.colors.border
        border.width: 1
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.textPrimary
            opacity: control.pressed ? 0.1 : (control.hovered || control.visualFocus) ? 0.04 : 0
        }
        FocusRing { shown: control.visualFocus; controlRadius: 12 }
    }
    contentItem: Item {
        Icon {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: control.glyph
            size: 20
            color: control.selected ? Theme.colors.accent : Theme.colors.textSecondary
        }
        AppText {
            x: 48
            width: parent.width - x - 44
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textPrimary
            elide: Text.ElideRight
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: control.selected ? 0xE226 : 0xE076
            size: 20
            color: control.selected ? Theme.colors.accent : Theme.colors.textMuted
        }
    }
}
