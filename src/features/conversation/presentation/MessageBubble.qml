import QtQuick
import Quillora

// One message of the transcript, drawn from the row's `presentation` map (decided in C++): the
// surface (fill, a run's corners, border, shadow) framing the body by its chrome, the header
// (sender label, forwarded label, reply quote), the metadata where the placement puts it, then
// the reactions and the thread chip under it. Own messages on the right. At most 420 px wide;
// an inset bubble is as narrow as its content allows without adding a line.
Item {
    id: root
    // The row the bubble draws: typed, so the reads of its presentation and of the message's
    // own strings are compiled.
    property TimelineRowBase row: null

    // A row shows its presentation on objects of its own that stay from message to message
    // (its `presentationView`, typed, so the bindings that read it are compiled): reading them
    // makes no script object, and a value the next message shares notifies nothing. Without a
    // row the bubble reads the presentation of no message.
    // A row given a notice's card on its way to becoming one shows no bubble.
    readonly property RowPresentation view: row && row.presentationView ? row.presentationView
                                                                        : RowPresentations.none
    readonly property bool shown: view.body.length > 0
    readonly property bool mine: row ? row.mine : false
    readonly property RowPresentationStyle st: view.style
    readonly property string chrome: shown ? view.chrome : "inset"
    readonly property string body: shown ? view.body : "text"
    readonly property ConversationViewModel conversation: row ? row.conversation : null
    readonly property string messageId: row ? row.messageId : ""
    // There is a conversation to act on (none where messages are only shown).
    readonly property bool acting: row ? row.hasConversation : false
    // The widest the surface may be: the cap, within the line.
    readonly property real cap: Math.min(st.maxWidth || 420, width)
    readonly property real insetMax: cap - (st.insetLeft || 0) - (st.insetRight || 0)
    readonly property real mediaWidth: shown && view.mediaWidth > 0 ? view.mediaWidth : cap
    readonly property var reactions: shown ? view.reactions : []
    readonly property bool hasReactions: shown && view.reactionCount > 0
    // Stored, not deleted and not being deleted: only then do its bar, menu and chips act.
    readonly property bool actionable: row ? row.actionable : false
    readonly property bool selectingNow: row ? row.selecting : false

    objectName: "message-in-conversation"
    implicitHeight: shown ? column.height + (st.bottomSpacing || 8) : 0

    // The whole line is the hover region of the bar; a secondary press anywhere on it opens the
    // menu at the pointer at once (what lies above and takes that button keeps it).
    HoverHandler {
        id: hover
        enabled: root.actionable
    }
    MouseArea {
        objectName: "message-secondary-press"
        anchors.fill: parent
        // The pointer's way to the menu; the row is the message's accessible element and the
        // list opens the same menu from the keyboard (Menu, Shift+F10).
        Accessible.ignored: true
        acceptedButtons: Qt.RightButton
        enabled: root.actionable && !root.selectingNow && root.acting
        onPressed: (mouse) => {
            var at = mapToItem(null, mouse.x, mouse.y)
            root.conversation.openMessageMenu(root.messageId, at.x, at.y)
        }
    }
    // A stored file message can be dragged out onto a chat of the list, which forwards it
    // there. The drag stays inside the application (its own key, no platform data): only ids go
    // with it, and the drop side looks the message up in an open timeline.
    readonly property bool draggable: actionable && body === "attachment" && acting
    DragHandler {
        id: dragOut
        target: null
        enabled: root.draggable && !root.selectingNow
        acceptedDevices: PointerDevice.Mouse
        acceptedButtons: Qt.LeftButton
    }
    // The picture that follows the pointer while a file is dragged out: made only for a bubble
    // that can be dragged.
    Loader {
        active: root.draggable
        sourceComponent: BubbleDragImage {
            row: root.row
            handler: dragOut
            home: root
        }
    }
    MessageActionBar {
        id: actionBar
        x: root.mine ? column.x - width - 4 : column.x + column.width + 4
        y: column.y + Math.max(0, (surface.height - height) / 2)
        shown: (hover.hovered || actionBar.pointerOnButton) && root.actionable && !root.selectingNow
        canReply: root.actionable
        canThread: root.actionable && (root.row ? root.row.offersThread : false)
        threaded: root.shown && root.view.threaded
        canForward: root.actionable
        onReply: if (root.acting) root.conversation.composer.reply(root.messageId)
        onThread: if (root.acting) root.conversation.composer.thread(root.messageId)
        onForward: if (root.acting) root.conversation.forward(root.messageId)
    }

    function fillColor(fill: string): color {
        switch (fill) {
        case "own": return Theme.colors.bubbleOutgoing
        case "incoming": return Theme.colors.bubbleIncoming
        case "translucent": return Theme.colors.plateSurface
        default: return "transparent"
        }
    }
    function borderColor(border: string): color {
        switch (border) {
        case "danger": return Theme.colors.danger
        case "selected": return "white"
        case "accent": return Theme.colors.accent
        default: return "transparent"
        }
    }

    Column {
        id: column
        visible: root.shown
        opacity: dragOut.active ? 0.4 : 1
        x: root.mine ? root.width - width : 0

        Item {
            id: surface
            objectName: "message-bubble-surface"
            // The chrome made for the body, as the item it is.
            readonly property Item chromeItem: content.item as Item
            width: chromeItem ? Math.min(root.cap, Math.ceil(chromeItem.width)) : 0
            height: chromeItem ? Math.ceil(chromeItem.height) : 0
            BoxShadows {
                x: -extent
                y: -extent
                width: surface.width + 2 * extent
                height: surface.height + 2 * extent
                radius: 16
                visible: root.st.shadow !== "none" && root.st.shadow.length > 0
                shadows: root.st.shadow === "accentTint"
                         ? [{ color: Theme.colors.accentSoft, dx: 0, dy: 0, blur: 12, spread: 0 }]
                         : root.st.shadow === "incoming" ? Theme.message.incomingShadows : []
            }
            BubbleSurface {
                anchors.fill: parent
                topLeft: root.st.topLeft || 16
                topRight: root.st.topRight || 16
                bottomRight: root.st.bottomRight || 16
                bottomLeft: root.st.bottomLeft || 16
                color: root.fillColor(root.st.fill)
                borderColor: root.borderColor(root.st.border)
                borderWidth: root.st.borderWidth || 0
            }
            Loader {
                id: content
                sourceComponent: root.chrome === "edgeToEdge" ? edgeToEdge
                               : root.chrome === "bare" ? bare
                               : root.chrome === "ownedSurface" ? ownedSurface
                               : inset
            }
        }
        Item {
            width: 1
            height: root.hasReactions ? 4 : 0
        }
        Item {
            visible: root.hasReactions
            width: Math.min(root.width, Math.max(surface.width, reactionsRow.implicitWidth))
            height: visible ? reactionsRow.height : 0
            x: root.mine ? parent.width - width : 0
            ReactionCounters {
                id: reactionsRow
                width: Math.min(root.width, 420)
                anchors.right: root.mine ? parent.right : undefined
                chips: root.reactions
                mine: root.mine
                conversation: root.conversation
                messageId: root.messageId
            }
        }
        Item {
            objectName: "message-thread"
            visible: root.shown && root.view.threaded
            readonly property Item chipItem: chip.item as Item
            width: chipItem ? chipItem.width : 0
            height: visible && chipItem ? chipItem.height + 4 : 0
            x: root.mine ? column.width - width : 0
            Loader {
                id: chip
                y: 4
                active: parent.visible
                sourceComponent: BubbleThreadChip { row: root.row }
            }
        }
    }

    // The chromes, each a file of its own that reads the row, typed: only the hand-over of the
    // row and its widths is left to script.
    Component {
        id: inset
        BubbleInsetChrome {
            row: root.row
            maxWidth: root.insetMax
        }
    }
    Component {
        id: edgeToEdge
        BubbleEdgeChrome {
            row: root.row
            maxWidth: root.insetMax
            mediaWidth: root.mediaWidth
        }
    }
    Component {
        id: bare
        BubbleBareChrome {
            row: root.row
            maxWidth: root.insetMax
        }
    }
    Component {
        id: ownedSurface
        BubbleOwnedSurfaceChrome {
            row: root.row
            maxWidth: root.insetMax
        }
    }
}
