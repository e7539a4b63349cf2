import QtQuick
import QtQuick.Templates as T
import Quillora

// A switch row: the title over the muted subtitle, and the switch at the end. The whole row
// flips it (click, Space or Enter); announced as a check box with its state. A check box template,
// since the accessible role a control template reports wins over Accessible.role; its state always
// follows `on`, which only the page's model changes.
T.CheckBox {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool on: true
    signal toggled(bool on)

    implicitWidth: 480
    implicitHeight: Math.max(56, texts.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checked: row.on
    nextCheckState: function() { return row.checkState }
    indicator: null
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onToggleAction: if (row.enabled) row.toggled(!row.on)
    Accessible.onPressAction: if (row.enabled) row.toggled(!row.on)
    onClicked: row.toggled(!row.on)
    Keys.onReturnPressed: if (row.enabled) row.toggled(!row.on)
    Keys.onEnterPressed: if (row.enabled) row.toggled(!row.on)

    background: Rectangle {
        radius: 12
        color: Theme.colors.textPrimary
        opacity: row.pressed ? 0.06 : (row.hovered || row.visualFocus) ? 0.03 : 0
        FocusRing { shown: row.visualFocus; controlRadius: 12 }
    }
    contentItem: Item {
        Column {
            id: texts
            x: 16
            width: parent.width - x - 16 - track.width - 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: row.title
                textStyle: Theme.typography.bodyMedium
                color: row.enabled ? Theme.colors.textPrimary : Theme.colors.textMuted
            }
            AppText {
                width: parent.width
                text: row.subtitle
                wrapMode: Text.Wrap
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.textMuted
            }
        }
        Rectangle {
            id: track
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 26
            radius: 13
            opacity: row.enabled ? 1 : 0.5
            color: row.on ? Theme.colors.accent : Theme.colors.mutedSurface
            border.color: row.on ? Theme.colors.accent : Theme.colors.borderStrong
            Behavior on color { enabled: !Kit.disableAnimations; ColorAnimation { duration: 150 } }
            Rectangle {
                width: 20
                height: 20
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                x: row.on ? parent.width - width - 3 : 3
                color: row.on ? Theme.colors.onAccent : Theme.colors.controlIcon
                Behavior on x { enabled: !Kit.disableAnimations; NumberAnimation { duration: 150 } }
            }
        }
    }
}
