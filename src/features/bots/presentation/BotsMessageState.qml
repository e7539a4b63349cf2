import QtQuick
import Quillora

// A state of the bots pane in words: centred, at most 360 wide: the icon on a surface circle,
// the title, the muted text and an outlined button with the action.
Item {
    id: message
    property int glyph: 0
    property string title: ""
    property string text: ""
    property string actionLabel: ""
    property bool hasAction: true
    signal action()

    Column {
        anchors.centerIn: parent
        width: Math.min(360, message.width - 32)
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.colors.cardSurface
            Icon {
                anchors.centerIn: parent
                glyph: message.glyph
                size: 28
                color: Theme.colors.accent
            }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: message.title
            textStyle: Theme.typography.bodyMedium
            font.weight: Font.DemiBold
            color: Theme.colors.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: message.text
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 4 }
        FlatButton {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(180, implicitWidth)
            label: message.actionLabel
            glyph: 0xE13D
            hasAction: message.hasAction
            backgroundColor: "transparent"
            foregroundColor: Theme.colors.accent
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.color: Theme.colors.accentBorder
                border.width: 1
            }
            onClicked: message.action()
        }
    }
}
