import QtQuick
import Quillora

// A centred message of an attachment pane or the threads tab: an icon, a title (optional), a
// text, and an optional text button.
Column {
    id: message
    property int glyph: 0
    property string title: ""
    property string text: ""
    property string buttonLabel: ""
    signal buttonClicked()

    spacing: 8
    width: Math.min(parent ? parent.width - 32 : 320, 360)

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: message.glyph
        size: 32
        color: Theme.colors.textMuted
        visible: message.glyph > 0
    }
    AppText {
        width: parent.width
        visible: message.title.length > 0
        text: message.title
        textFormat: Text.PlainText
        textStyle: Theme.typography.titleSmall
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    AppText {
        width: parent.width
        text: message.text
        textFormat: Text.PlainText
        textStyle: Theme.typography.secondary
        color: Theme.colors.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TextButton {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: message.buttonLabel.length > 0
        label: message.buttonLabel
        onClicked: message.buttonClicked()
    }
}
