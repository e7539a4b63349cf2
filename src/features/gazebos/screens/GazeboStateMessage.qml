import QtQuick
import Quillora

// The centred message of an empty or failed list: an icon (36, muted), a title (16 semibold),
// the message (centred, dimmed) and an optional filled button, inside a margin of 32.
Item {
    id: root
    property int glyph: 0
    property string title: ""
    property string message: ""
    property string actionLabel: ""
    property int actionGlyph: 0
    signal action()

    Accessible.role: Accessible.StaticText
    Accessible.name: root.title
    Accessible.description: root.message

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: root.glyph
            size: 36
            color: Theme.colors.textMuted
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.colors.textPrimary
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            textFormat: Text.PlainText
            color: Theme.colors.textTertiary
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8; visible: root.actionLabel.length > 0 }
        FlatButton {
            objectName: "gazebos-retry"
            visible: root.actionLabel.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            label: root.actionLabel
            glyph: root.actionGlyph
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: root.actionLabel
            onClicked: root.action()
        }
    }
}
