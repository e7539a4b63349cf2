import QtQuick
import Quillora

// A message drawn simply until the message bubble takes its place: the sender's name over the
// oldest message of a run, the text or the attachments (each album item in turn) and the time,
// own messages on the right. Everything from data is plain text.
Item {
    id: root
    property var row: null
    readonly property bool mine: row ? row.mine : false
    readonly property real maxWidth: Math.min(width * 0.75, 560)
    readonly property var attachments: row && row.attachments ? row.attachments : []
    implicitHeight: bubble.height + (row && row.joinsNext ? 2 : 8)

    Rectangle {
        id: bubble
        objectName: "plain-bubble"
        x: root.mine ? root.width - width : 0
        width: Math.min(Math.max(content.visible ? content.implicitWidth : 0, media.implicitWidth,
                                 time.implicitWidth + 8), root.maxWidth - 24) + 24
        height: column.height + 14
        radius: 14
        color: root.row && root.row.highlighted ? Theme.colors.selectedSurface
             : root.mine ? Theme.colors.bubbleOutgoing : Theme.colors.bubbleIncoming
        Column {
            id: column
            x: 12
            y: 7
            width: bubble.width - 24
            spacing: 2
            AppText {
                objectName: "bubble-sender"
                visible: text.length > 0
                width: parent.width
                text: root.row ? root.row.senderLabel : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: Font.DemiBold
                lineHeight: Math.round(13 * 1.35)
                color: root.row ? root.row.senderColor : Theme.colors.accent
            }
            Column {
                id: media
                objectName: "bubble-attachments"
                visible: root.attachments.length > 0
                spacing: 4
                Repeater {
                    model: root.attachments
                    delegate: AttachmentBody {
                        id: item
                        required property var modelData
                        isMine: root.mine
                        album: root.attachments
                        attachment: modelData
                        body: AttachmentViews.newBody(modelData, item)
                    }
                }
            }
            AppText {
                id: content
                visible: root.attachments.length === 0
                objectName: "bubble-text"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: !root.row ? "" : root.row.albumCount > 1 ? "Альбом: " + root.row.albumCount
                                                             : root.row.text
                textStyle: Theme.typography.bodyMedium
                color: root.mine ? Theme.colors.onAccent : Theme.colors.bubbleIncomingText
            }
            AppText {
                id: time
                anchors.right: parent.right
                text: !root.row ? "" : root.row.delivery === "failed" ? "Не отправлено"
                                     : root.row.delivery === "pending" ? "Отправляется…"
                                     : root.row.timeText
                textFormat: Text.PlainText
                font.pixelSize: 11
                lineHeight: Math.round(11 * 1.3)
                color: root.mine ? Theme.colors.onAccent : Theme.colors.bubbleMeta
                opacity: root.mine ? 0.8 : 1
            }
        }
    }
}
