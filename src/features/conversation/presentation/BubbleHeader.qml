import QtQuick
import Quillora

// The head of a bubble: the sender's name (and for a guest author the guest mark 6 px after
// it), the forwarded label and the reply quote, each made only when shown. It reads the row
// it is given, typed, so its bindings are compiled rather than looked up by name.
// It is as wide as `maxWidth`; its implicit width is what its lines need, which the chrome
// sizes the surface by.
Item {
    id: header
    property TimelineRowBase row: null
    property real maxWidth: 400
    readonly property RowPresentationHeader hd: row ? row.presentationView.header
                                                    : RowPresentations.none.header
    readonly property bool mine: row ? row.mine : false
    readonly property real senderWidth: senderLine.visible ? senderLine.implicitWidth : 0
    readonly property real forwardedWidth: forwarded.item ? (forwarded.item as Item).implicitWidth : 0
    readonly property real quoteWidth: quoteSlot.item ? (quoteSlot.item as Item).implicitWidth : 0
    implicitWidth: Math.max(senderWidth, Math.max(forwardedWidth, quoteWidth))
    implicitHeight: lines.height
    width: maxWidth
    Column {
        id: lines
        Row {
            id: senderLine
            visible: sender.text.length > 0
            spacing: 6
            AppText {
                id: sender
                objectName: "bubble-sender"
                width: Math.min(implicitWidth, header.maxWidth - (guestMark.visible ? guestMark.width + 6 : 0))
                text: header.hd.senderLabel
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                lineHeight: Math.round(12 * 1.4)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: header.row ? header.row.senderColor : Theme.colors.accentText
            }
            Loader {
                id: guestMark
                active: header.row ? header.row.guest : false
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: GuestMark {
                    objectName: "bubble-guest-mark"
                }
            }
        }
        Item { width: 1; height: senderLine.visible ? 2 : 0 }
        Loader {
            id: forwarded
            active: header.hd.forwarded.length > 0
            visible: active
            sourceComponent: Row {
                objectName: "bubble-forwarded"
                spacing: 5
                width: Math.min(implicitWidth, header.maxWidth)
                Icon {
                    glyph: 0xE229
                    size: 12
                    color: header.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    width: Math.min(implicitWidth, header.maxWidth - 17)
                    text: header.hd.forwarded
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.italic: true
                    lineHeight: Math.round(11 * 1.35)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: header.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.textMuted
                }
            }
        }
        Item { width: 1; height: forwarded.visible ? 4 : 0 }
        Loader {
            id: quoteSlot
            active: header.hd.hasQuote
            visible: active
            sourceComponent: ReplyQuote {
                quote: header.hd.quote || ({})
                mine: header.mine
                maxWidth: header.maxWidth
                width: Math.min(implicitWidth, header.maxWidth)
                onClicked: if (header.row && header.row.conversation)
                               header.row.conversation.openOriginal(header.row.messageId)
            }
        }
        Item { width: 1; height: quoteSlot.visible ? 6 : 0 }
    }
}
