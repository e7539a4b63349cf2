import QtQuick
import Quillora

// One section of the settings overview: the icon in the secondary ink, the title filling the
// width and the chevron, on a rounded flat surface that takes the selected colour while its
// section shows. Ink and background change over 200 ms.
AppButton {
    id: control
    property int glyph: 0
    property string title: ""
    property bool selected: false

    implicitWidth: 320
    implicitHeight: 52
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        objectName: "settings-menu-surface"
        radius: 12
        color: control.selected ? Theme.colors.selectedSurface : "transparent"
        Behavior on color { enabled: !Kit.disableAnimations; ColorAnimation { duration: 200 } }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.textPrimary
            opacity: control.pressed ? 0.1 : (control.hovered || control.visualFocus) ? 0.04 : 0
        }
        FocusRing { shown: control.visualFocus; controlRadius: 12 }
    }
    contentItem: Item {
        objectName: "settings-menu-padding"
        Icon {
            objectName: "settings-menu-icon"
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: control.glyph
            size: 20
            color: Theme.colors.textSecondary
        }
        AppText {
            objectName: "settings-menu-title"
            x: 14 + 20 + 14
            width: parent.width - x - 40
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Icon {
            objectName: "settings-menu-chevron"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE06F // chevron-right
            size: 18
            color: Theme.colors.textMuted
        }
    }
}
