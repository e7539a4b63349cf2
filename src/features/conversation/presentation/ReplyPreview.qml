import QtQuick
import Quillora

// The banner over the composer while a reply is written: a 2 × 32 accent bar, the sender
// ("Ответ на сообщение" when unknown) and one line of the message, and a close button
// ("Отменить ответ"). Used by the composer block.
Item {
    id: root
    property string senderName: ""
    property string preview: ""
    signal cancel()

    objectName: "reply-preview"
    implicitHeight: box.height + 8
    Rectangle {
        id: box
        x: 16
        y: 8
        width: root.width - 32
        height: row.implicitHeight + 16
        radius: 12
        color: Theme.colors.hoverSurface
        border.width: 1
        border.color: Theme.colors.border
        Row {
            id: row
            x: 12
            y: 8
            width: box.width - 16
            spacing: 10
            Rectangle {
                width: 2
                height: 32
                radius: 2
                color: Theme.colors.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                width: row.width - 12 - close.width - 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    objectName: "reply-preview-sender"
                    width: parent.width
                    text: root.senderName.length > 0 ? root.senderName : "Ответ на сообщение"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    lineHeight: Math.round(12 * 1.4)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.colors.textPrimary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AppText {
                    objectName: "reply-preview-text"
                    width: parent.width
                    text: root.preview
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    lineHeight: Math.round(12 * 1.4)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.colors.bubbleMeta
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            CircleButton {
                id: close
                objectName: "reply-preview-cancel"
                size: 32
                glyph: 0xE1B2
                iconSize: 15
                iconColor: Theme.colors.textTertiary
                tooltip: "Отменить ответ"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.cancel()
            }
        }
    }
}
