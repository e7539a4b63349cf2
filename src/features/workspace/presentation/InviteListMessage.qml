import QtQuick
import Quillora

// The message of an invite list that shows no cards (empty, closed, failed): centred, at most
// 360 wide, a circular icon badge, the title (large, semibold), the text (muted) and, with an
// `actionLabel`, an outlined button with an icon (key "empty-create-invite" unless given),
// disabled while `actionEnabled` is false. The workspace's invites and a group's guest
// invites share it.
Item {
    id: message
    property int glyph: 0xE102
    property int actionGlyph: 0xE13D
    property string title: ""
    property string text: ""
    property string actionLabel: ""
    property bool actionEnabled: true
    property string actionKey: "empty-create-invite"
    signal action()

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: Math.min(360, message.width)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            radius: 28
            color: Theme.colors.mutedSurface
            Icon {
                anchors.centerIn: parent
                glyph: message.glyph
                size: 26
                color: Theme.colors.textTertiary
            }
        }
        AppText {
            width: parent.width
            text: message.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.colors.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppText {
            width: parent.width
            text: message.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.colors.textTertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 4; visible: button.visible }
        WorkspaceOutlinedButton {
            id: button
            objectName: message.actionKey
            visible: message.actionLabel.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            label: message.actionLabel
            glyph: message.actionGlyph
            hasAction: message.actionEnabled
            onClicked: message.action()
        }
    }
}
