import QtQuick
import Quillora

// A message text with its mentions and links (rich text built in C++ from escaped runs; an
// anchor names a run, never an address) and, unless `withMeta` is false, the metadata row laid
// over the bottom-right corner of its last line, or on a line of its own when the last line
// has no room: never over the text. 14 px, line height 1.5; white on own messages.
Item {
    id: root
    property var spans
    property var meta: ({})
    property bool withMeta: true
    property bool mine: false
    property real maxWidth: 400
    property var conversation: null
    property string messageId: ""
    property bool italicPlaceholder: false
    property string placeholder: ""

    readonly property color ink: mine ? "white" : Theme.colors.bubbleIncomingText
    readonly property color linkColor: mine ? "white" : Theme.colors.accent
    readonly property var laid: italicPlaceholder ? null
                                : BubbleText.layoutText(spans, maxWidth,
                                                        withMeta ? (meta.reserveWidth || 0) : 0)

    implicitWidth: italicPlaceholder ? Math.min(maxWidth, deleted.implicitWidth + (withMeta ? (meta.reserveWidth || 0) + 8 : 0))
                                     : (laid && laid.width !== undefined ? laid.width : 0)
    implicitHeight: italicPlaceholder ? deleted.height
                                      : (laid && laid.height !== undefined ? laid.height : 0)

    Text {
        id: text
        objectName: "message-text"
        visible: !root.italicPlaceholder
        width: root.laid && root.laid.width !== undefined
               ? Math.min(root.maxWidth, Math.ceil(root.laid.width) + 1) : 0
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        text: root.italicPlaceholder ? "" : BubbleText.html(root.spans, root.linkColor)
        color: root.ink
        font.family: Theme.fontFamily
        font.pixelSize: 14
        lineHeightMode: Text.FixedHeight
        lineHeight: 21
        renderType: Text.QtRendering
        Accessible.ignored: true
        onLinkActivated: (link) => { if (root.conversation) root.conversation.openRun(root.messageId, link) }
        HoverHandler {
            cursorShape: text.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
    AppText {
        id: deleted
        objectName: "message-text"
        visible: root.italicPlaceholder
        text: root.placeholder
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.italic: true
        lineHeight: Math.round(12 * 1.35)
        color: root.mine ? Qt.rgba(1, 1, 1, 0.7) : Theme.colors.bubbleMeta
        width: Math.min(implicitWidth, root.maxWidth)
        wrapMode: Text.Wrap
    }
    MessageMeta {
        visible: root.withMeta
        meta: root.meta
        conversation: root.conversation
        messageId: root.messageId
        x: root.width - width + (root.mine ? 8 : 2)
        y: root.height - height + 2
    }
}
