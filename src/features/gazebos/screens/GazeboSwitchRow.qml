import QtQuick
import Quillora

// A setting that is on or off: the title and a subtitle on the left, a switch on the right.
// Click, Space or Enter toggle it.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggled()

    implicitHeight: Math.max(56, texts.implicitHeight + 16)
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: if (enabled) toggled()
    Accessible.onPressAction: if (enabled) toggled()
    Keys.onSpacePressed: if (enabled) toggled()
    Keys.onReturnPressed: if (enabled) toggled()
    Keys.onEnterPressed: if (enabled) toggled()
    opacity: enabled ? 1 : 0.6

    FocusRing {
        shown: row.activeFocus
        controlRadius: 12
    }
    TapHandler { onTapped: if (row.enabled) row.toggled() }
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            text: row.title
            font.pixelSize: 15
            color: Theme.colors.textPrimary
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            text: row.subtitle
            font.pixelSize: 13
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        id: track
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 26
        radius: 13
        color: row.checked ? Theme.colors.accent : Theme.colors.placeholderSurface
        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 3
            x: row.checked ? parent.width - width - 3 : 3
            color: Theme.colors.onAccent
            Behavior on x { NumberAnimation { duration: Kit.disableAnimations ? 0 : 120 } }
        }
    }
}
