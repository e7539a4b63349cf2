import QtQuick
import Quillora

// A message text with its mentions and links (rich text built in C++ from escaped runs; an
// anchor names a run, never an address) and, unless `withMeta` is false, the metadata row laid
// over the bottom-right corner of its last line, or on a line of its own when the last line
// has no room: never over the text. 14 px, line height 1.5; white on own messages.
// The mouse selects the text (Ctrl+C copies it) in a read-only copy laid over it while the
// pointer is there or a selection lives: the copy's own text is transparent, so it paints only
// the selection and the drawn text never moves.
Item {
    id: root
    // The values it draws: their runs, or with `caption` set their caption's. Read here from
    // the presentation's own object, the runs reach the layout without becoming script objects.
    property RowPresentationValues values: RowPresentations.none.values
    property bool caption: false
    property RowPresentationMeta meta: RowPresentations.none.meta
    property bool withMeta: true
    property bool mine: false
    property real maxWidth: 400
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null
    property bool italicPlaceholder: false
    property string placeholder: ""
    // A selection is alive: the copy stays after the pointer leaves.
    property bool selecting: false

    readonly property color ink: mine ? "white" : Theme.colors.bubbleIncomingText
    readonly property color linkColor: mine ? "white" : Theme.colors.accent
    readonly property real reserve: withMeta ? (meta.reserveWidth || 0) : 0
    // The text's markup and its block's size, worked out in C++ and handed to the Text there:
    // neither passes through script.
    MessageTextLayout {
        id: layout
        spans: root.italicPlaceholder ? undefined
                                      : root.caption ? root.values.captionSpans : root.values.spans
        maxWidth: root.maxWidth
        reserveWidth: root.reserve
        linkColor: root.linkColor
    }

    implicitWidth: italicPlaceholder ? Math.min(maxWidth, (deleted.item ? deleted.item.implicitWidth : 0)
                                                          + (withMeta ? reserve + 8 : 0))
                                     : layout.width
    implicitHeight: italicPlaceholder ? (deleted.item ? deleted.item.height : 0)
                                      : layout.height

    // The box the text's lines fill: its hover region and the selectable copy's width.
    Item {
        id: box
        visible: !root.italicPlaceholder
        width: layout.valid ? Math.min(root.maxWidth, Math.ceil(layout.width) + 1) : 0
        height: text.height
        HoverHandler {
            id: hover
            cursorShape: text.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
        // Laid out at the widest width the text may take, where the measure above broke its
        // lines, so the lines only fill the box: a recycled row given another message lays its
        // text out once, for the new text, not again when the box takes the new width. A
        // right-to-left text keeps its lines against the box's right edge.
        Text {
            id: text
            objectName: "message-text"
            x: effectiveHorizontalAlignment === Text.AlignRight ? box.width - width : 0
            width: root.maxWidth
            textFormat: Text.RichText // markup-safe: MessageTextSpans escapes each run it wraps
            wrapMode: Text.Wrap
            text: layout.html
            color: root.ink
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeightMode: Text.FixedHeight
            lineHeight: 21
            renderType: Text.QtRendering
            Accessible.ignored: true
            onLinkActivated: (link) => { if (root.conversation) root.conversation.openRun(root.row.messageId, link) }
        }
    }
    Loader {
        id: selectable
        // The copy, once under the pointer, takes the hover from the box below it; it stays
        // while it is hovered itself, or the two would hand the hover back and forth each frame
        // and the bubble's hover bar would flicker.
        property bool copyHovered: false
        active: box.visible && (hover.hovered || root.selecting || copyHovered)
        onActiveChanged: if (!active) copyHovered = false
        width: box.width
        height: text.height
        sourceComponent: TextEdit {
            objectName: "message-text-selection"
            width: box.width
            readOnly: true
            selectByMouse: true
            persistentSelection: false
            activeFocusOnTab: false
            textFormat: TextEdit.RichText // markup-safe: MessageTextSpans escapes each run it wraps
            wrapMode: TextEdit.Wrap
            text: BubbleText.selectionHtml(root.caption ? root.values.captionSpans
                                                                : root.values.spans)
            color: "transparent"
            selectionColor: root.mine ? Qt.rgba(1, 1, 1, 0.32) : Theme.colors.accentSoft
            selectedTextColor: root.ink
            font.family: Theme.fontFamily
            font.pixelSize: 14
            renderType: TextEdit.QtRendering
            Accessible.ignored: true
            onSelectedTextChanged: root.selecting = selectedText.length > 0
            onActiveFocusChanged: if (!activeFocus) deselect()
            Keys.onEscapePressed: (event) => {
                if (selectedText.length === 0) { event.accepted = false; return }
                deselect()
            }
            onLinkActivated: (link) => { if (root.conversation) root.conversation.openRun(root.row.messageId, link) }
            HoverHandler {
                cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
                onHoveredChanged: selectable.copyHovered = hovered
            }
        }
    }
    // The italic line of a deleted message; a text that is shown makes none.
    Loader {
        id: deleted
        active: root.italicPlaceholder
        visible: active
        sourceComponent: AppText {
            objectName: "message-text"
            text: root.placeholder
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.italic: true
            lineHeight: Math.round(12 * 1.35)
            color: root.mine ? Qt.rgba(1, 1, 1, 0.7) : Theme.colors.bubbleMeta
            width: Math.min(implicitWidth, root.maxWidth)
            wrapMode: Text.Wrap
        }
    }
    MessageMeta {
        visible: root.withMeta
        meta: root.meta
        conversation: root.conversation
        row: root.row
        x: root.width - width + (root.mine ? 8 : 2)
        y: root.height - height + 2
    }
}
