import QtQuick
import Quillora

// A choice card: radius 12, selectedSurface when selected, hoverSurface otherwise, a hover and
// press highlight; 12 px padding around the title (14 px semibold) over the subtitle (secondary
// style, one line), 12 px, and a 16 px icon. Keyboard focus looks like hover.
AppButton {
    id: control
    property int glyph: 0
    property string title: ""
    property string subtitle: ""
    property bool selected: false
    property bool hasAction: true

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 24
    enabled: hasAction
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: true
    Accessible.checked: selected
    // Enter acts like Space, as on a focused button of the platform.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: 12
        color: control.selected ? Theme.control.selectedSurface : Theme.colors.hoverSurface
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.textPrimary
            opacity: control.pressed ? 0.1 : (control.hovered || control.visualFocus) ? 0.04 : 0
        }
    }
    contentItem: Item {
        Column {
            id: column
            x: 12
            y: 12
            width: parent.width - 24 - 12 - 16
            AppText {
                width: parent.width
                text: control.title
                textStyle: Theme.typography.cardTitle
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: control.subtitle
                textStyle: Theme.typography.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: control.glyph
            size: 16
            color: control.selected ? Theme.colors.textPrimary : Theme.colors.textSecondary
        }
    }
}
