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
    readonly property RowPresentation b: shown ? view : null
    readonly property bool mine: row ? row.mine : false
    readonly property RowPresentationStyle st: view.style
    readonly property RowPresentationHeader hd: view.header
    readonly property RowPresentationMeta meta: view.meta
    readonly property RowPresentationValues values: view.values
    readonly property string chrome: shown ? view.chrome : "inset"
    readonly property string placement: shown ? view.placement : "embedded"
    readonly property string body: shown ? view.body : "text"
    readonly property var conversation: row ? row.conversation : null
    // The widest the surface may be: the cap, within the line.
    readonly property real cap: Math.min(st.maxWidth || 420, width)
    readonly property real insetMax: cap - (st.insetLeft || 0) - (st.insetRight || 0)
    readonly property real mediaWidth: shown && view.mediaWidth > 0 ? view.mediaWidth : cap
    readonly property bool headerEmpty: hd.empty
    readonly property bool hasReactions: shown && view.reactionCount > 0
    // Stored, not deleted and not being deleted: only then do its bar, menu and chips act.
    readonly property bool actionable: row ? row.actionable === true : false
    readonly property bool selectingNow: row ? row.selecting === true : false

    objectName: "message-in-conversation"
    implicitHeight: shown ? column.height + (st.bottomSpacing || 8) : 0
    // The row opens the message's menu from the keyboard at the surface and rings it while the
    // message has the keyboard.
    function showSurfaceToRow() {
        if (row)
            row.bubbleSurface = surface
    }
    onRowChanged: showSurfaceToRow()
    Component.onCompleted: showSurfaceToRow()

    // The whole line is the hover region of the bar; a secondary press anywhere on it opens the
    // menu at the pointer at once (what lies above and takes that button keeps it).
    HoverHandler {
        id: hover
        enabled: root.actionable
        onHoveredChanged: if (hovered) root.barMade = true
    }
    // The bar is made the first time the line is hovered: the rows a scroll passes through,
    // nearly never hovered, hold none of its buttons.
    property bool barMade: false
    MouseArea {
        objectName: "message-secondary-press"
        anchors.fill: parent
        // The pointer's way to the menu; the row is the message's accessible element and the
        // list opens the same menu from the keyboard (Menu, Shift+F10).
        Accessible.ignored: true
        acceptedButtons: Qt.RightButton
        enabled: root.actionable && !root.selectingNow && root.conversation !== null
        onPressed: (mouse) => {
            var at = mapToItem(null, mouse.x, mouse.y)
            root.conversation.openMessageMenu(root.row.messageId, at.x, at.y)
        }
    }
    // A stored file message can be dragged out onto a chat of the list, which forwards it
    // there. The drag stays inside the application (its own key, no platform data): only ids go
    // with it, and the drop side looks the message up in an open timeline.
    readonly property bool draggable: actionable && body === "attachment" && conversation !== null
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
        sourceComponent: Component {
            Item {
                id: dragImage
                objectName: "message-drag-image"
                readonly property string messageId: root.row ? root.row.messageId : ""
                readonly property string messageChatId: root.conversation ? root.conversation.chatId : ""
                parent: dragOut.active && root.Window.window ? root.Window.window.contentItem : root
                visible: dragOut.active
                z: 10000
                x: dragOut.active ? dragOut.centroid.scenePosition.x + 12 : 0
                y: dragOut.active ? dragOut.centroid.scenePosition.y + 12 : 0
                width: dragPill.width
                height: dragPill.height
                Drag.active: dragOut.active
                Drag.dragType: Drag.Internal
                Drag.keys: ["application/x-quillora-message"]
                Drag.source: dragImage
                Drag.hotSpot.x: -12
                Drag.hotSpot.y: -12
                Rectangle {
                    id: dragPill
                    width: pillRow.implicitWidth + 20
                    height: 30
                    radius: 10
                    color: Theme.colors.accent
                    Row {
                        id: pillRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Icon {
                            glyph: 0xE12D
                            size: 14
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppText {
                            width: Math.min(implicitWidth, 220)
                            // The file's name, else the content's own text; rows without text (a day
                            // divider, a notice, the album's later items) carry none at all. Read
                            // only while dragging: each read turns the attachment's map into a
                            // script object, and a recycled row would do it for every message.
                            text: !dragOut.active ? ""
                                  : root.values.attachment && (root.values.attachment.fileName || "").length > 0
                                  ? root.values.attachment.fileName : ((root.row && root.row.text) || "")
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: "white"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
    Loader {
        id: actionBar
        active: root.barMade
        x: root.mine ? column.x - width - 4 : column.x + column.width + 4
        y: column.y + Math.max(0, (surface.height - height) / 2)
        sourceComponent: MessageActionBar {
            id: bar
            // Shown once made, so the first hover fades it in as every later one does.
            shown: actionBar.status === Loader.Ready && (hover.hovered || bar.pointerOnButton)
                   && root.actionable && !root.selectingNow
            canReply: root.actionable
            canThread: root.actionable && root.row !== null && root.row.offersThread === true
            threaded: root.shown && root.view.threaded
            canForward: root.actionable
            onReply: if (root.conversation) root.conversation.composer.reply(root.row.messageId)
            onThread: if (root.conversation) root.conversation.composer.thread(root.row.messageId)
            onForward: if (root.conversation) root.conversation.forward(root.row.messageId)
        }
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
                // The lists are made once per bubble (and again only with the theme): a row
                // switching between own and incoming messages picks one and makes none.
                readonly property var accentTint: [{ color: Theme.colors.accentSoft, dx: 0, dy: 0, blur: 12, spread: 0 }]
                readonly property var incoming: Theme.message.incomingShadows
                readonly property var none: []
                shadows: root.st.shadow === "accentTint" ? accentTint
                         : root.st.shadow === "incoming" ? incoming : none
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
                presentation: root.view
                mine: root.mine
                conversation: root.conversation
                row: root.row
            }
        }
        Item {
            objectName: "message-thread"
            visible: root.shown && root.view.threaded
            readonly property Item chipItem: chip.item as Item
            width: chipItem ? chipItem.width : 0
            height: visible && chipItem ? chipItem.height + 4 : 0
            x: root.mine ? column.width - width : 0
            // Made for a message with a thread, not for the row's visibility: a row waiting in
            // the list's pool is hidden, and would otherwise drop its chip there and make it
            // again when it is reused.
            KeptLoader {
                id: chip
                y: 4
                wanted: root.shown && root.view.threaded
                sourceComponent: ThreadChip {
                    // Kept hidden under a message without a thread, it answers to no key and
                    // keeps the thread it last showed (the message has none to read).
                    objectName: chip.wanted && root.row ? "thread-chip-" + root.row.messageId : ""
                    Binding on thread {
                        when: chip.wanted
                        value: root.view.thread
                        restoreMode: Binding.RestoreNone
                    }
                    row: root.row
                    conversation: root.conversation
                }
            }
        }
    }

    // --- header items: sender label, forwarded label, reply quote (each made only when shown)
    Component {
        id: header
        Column {
            id: headerColumn
            // The row's header part, read once as the header is made (it stays the row's): the
            // bindings below read its strings in C++, where the bubble's own names would leave
            // them to the script engine.
            readonly property RowPresentationHeader part: root.hd
            property real maxWidth: 400
            readonly property real naturalWidth: Math.max(senderLine.visible ? senderLine.implicitWidth : 0,
                                                          forwarded.item ? forwarded.item.implicitWidth : 0,
                                                          quoteSlot.visible && quoteSlot.item ? quoteSlot.item.implicitWidth : 0)
            width: maxWidth
            // The sender's name, and for a guest author the guest mark 6 px after it.
            Row {
                id: senderLine
                visible: sender.text.length > 0
                spacing: 6
                AppText {
                    id: sender
                    objectName: "bubble-sender"
                    width: Math.min(implicitWidth, senderLine.parent.maxWidth
                                                   - (guestMark.visible ? guestMark.width + 6 : 0))
                    text: headerColumn.part.senderLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    lineHeight: Math.round(12 * 1.4)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: root.row && root.row.senderColor ? root.row.senderColor : Theme.colors.accentText
                }
                Loader {
                    id: guestMark
                    active: root.row !== null && root.row.guest === true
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
                active: headerColumn.part.forwarded.length > 0
                visible: active
                sourceComponent: Row {
                    objectName: "bubble-forwarded"
                    spacing: 5
                    width: Math.min(implicitWidth, forwarded.parent.maxWidth)
                    Icon {
                        glyph: 0xE229
                        size: 12
                        color: root.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.textMuted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        width: Math.min(implicitWidth, forwarded.parent.maxWidth - 17)
                        text: root.hd.forwarded || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.italic: true
                        lineHeight: Math.round(11 * 1.35)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: root.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.textMuted
                    }
                }
            }
            Item { width: 1; height: forwarded.visible ? 4 : 0 }
            KeptLoader {
                id: quoteSlot
                wanted: root.hd.hasQuote === true
                sourceComponent: ReplyQuote {
                    // Hidden under a message without a quote, it keeps the last one it showed.
                    Binding on quote {
                        when: quoteSlot.wanted
                        value: root.hd.quote || ({})
                        restoreMode: Binding.RestoreNone
                    }
                    mine: root.mine
                    maxWidth: quoteSlot.parent.maxWidth
                    width: Math.min(implicitWidth, quoteSlot.parent.maxWidth)
                    onClicked: if (root.conversation) root.conversation.openOriginal(root.row.messageId)
                }
            }
            Item { width: 1; height: quoteSlot.visible ? 6 : 0 }
        }
    }

    // --- bodies by kind
    Component {
        id: bodyText
        Column {
            property real maxWidth: 400
            readonly property bool hasCard: root.values.linkCard !== undefined
            width: hasCard ? maxWidth : text.implicitWidth
            MessageText {
                id: text
                width: implicitWidth
                height: implicitHeight
                values: root.values
                meta: root.meta
                mine: root.mine
                maxWidth: parent.maxWidth
                conversation: root.conversation
                row: root.row
            }
            Loader {
                active: parent.hasCard
                visible: active
                width: parent.maxWidth
                sourceComponent: LinkPreviewCard {
                    card: root.values.linkCard
                    mine: root.mine
                    maxWidth: parent ? parent.width : 400
                    onClicked: if (root.conversation && (card.anchor || "").length > 0)
                                   root.conversation.openRun(root.row.messageId, card.anchor)
                }
            }
        }
    }
    Component {
        id: bodyDeleted
        MessageText {
            property real maxWidthHint: 400
            italicPlaceholder: true
            placeholder: root.values.text || ""
            meta: root.meta
            mine: root.mine
            maxWidth: maxWidthHint
            width: implicitWidth
            height: implicitHeight
            conversation: root.conversation
            row: root.row
        }
    }
    Component {
        id: bodyCollapsed
        CollapsedText {
            values: root.values
            meta: root.meta
            mine: root.mine
            conversation: root.conversation
            row: root.row
        }
    }
    Component {
        id: bodySnippet
        SnippetBody {
            values: root.values
            mine: root.mine
            conversation: root.conversation
            row: root.row
        }
    }
    Component {
        id: bodyGif
        GifBody { values: root.values }
    }
    Component {
        id: bodyAttachment
        AttachmentBody {
            id: attachmentBody
            isMine: root.mine
            // A recycled row may hand its new message's values to this body just before it is
            // replaced by the new message's own: nothing is read from a value it lacks.
            // The map is read once: each read makes a script object of it.
            body: {
                const attachment = root.values.attachment
                return attachment ? AttachmentViews.newBody(attachment, attachmentBody) : null
            }
            width: implicitWidth
            height: implicitHeight
        }
    }
    Component {
        id: bodyInvitation
        GazeboInvitationCard {
            objectName: root.values.cardKey || "gazebo-invitation-card"
            width: 360
            gazeboTitle: root.values.gazeboTitle || ""
            statusLine: root.values.statusLine || ""
            isError: root.values.isError === true
            showAction: root.values.showAction === true
            busy: root.values.busy === true
            hasAction: root.values.hasAction === true
            actionKey: root.values.actionKey || ""
            actionLabel: root.values.actionLabel || ""
            busyLabel: root.values.busyLabel || ""
            onAction: if (root.conversation) root.conversation.acceptInvitation(root.row.messageId)
        }
    }
    Component {
        id: bodyLargeEmoji
        LargeEmoji {
            values: root.values
            meta: root.meta
            live: root.values.count === 1 && root.conversation !== null
            conversation: root.conversation
            row: root.row
        }
    }
    Component {
        id: bodyAlbum
        MessageAlbum {
            values: root.values
            meta: root.meta
            mine: root.mine
            maxWidth: root.insetMax
            conversation: root.conversation
            row: root.row
        }
    }
    function bodyComponent() {
        switch (root.body) {
        case "album": return bodyAlbum
        case "deletedPlaceholder": return bodyDeleted
        case "collapsedText": return bodyCollapsed
        case "snippet": return bodySnippet
        case "gif": return bodyGif
        case "attachment": return bodyAttachment
        case "gazeboInvitation": return bodyInvitation
        case "largeEmoji": return bodyLargeEmoji
        default: return bodyText
        }
    }
    Component {
        id: caption
        MessageText {
            property real maxWidthHint: 400
            values: root.values
            caption: true
            withMeta: false
            mine: root.mine
            maxWidth: maxWidthHint
            width: implicitWidth
            height: implicitHeight
            conversation: root.conversation
            row: root.row
        }
    }
    Component {
        id: pill
        Rectangle {
            width: pillMeta.width + 12
            height: pillMeta.height + 4
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.44)
            MessageMeta {
                id: pillMeta
                x: 6
                y: 2
                meta: root.meta
                hasOverride: true
                override: Qt.rgba(1, 1, 1, 0.9)
                conversation: root.conversation
                row: root.row
            }
        }
    }

    // --- chromes
    Component {
        id: inset
        Item {
            readonly property real innerMax: root.insetMax
            readonly property real naturalWidth: Math.max(head.visible && head.item ? head.item.naturalWidth : 0,
                                                          bodyLoader.item ? (bodyLoader.item as Item).width : 0,
                                                          second.item ? second.item.width : 0,
                                                          trailing.visible ? trailing.width - 4 : 0)
            readonly property real innerWidth: Math.min(innerMax, Math.ceil(naturalWidth))
            width: innerWidth + (root.st.insetLeft || 0) + (root.st.insetRight || 0)
            height: col.height + (root.st.insetTop || 0) + (root.st.insetBottom || 0)
            Column {
                id: col
                x: root.st.insetLeft || 0
                y: root.st.insetTop || 0
                width: parent.innerWidth
                // An inactive Loader keeps the size of the item it dropped (a recycled row's
                // bubble that no longer has a header, caption or card): hidden, the column
                // leaves it out instead of keeping its room.
                KeptLoader {
                    id: head
                    wanted: !root.headerEmpty
                    sourceComponent: header
                    onLoaded: item.maxWidth = Qt.binding(() => col.parent.innerMax)
                }
                Loader {
                    id: bodyLoader
                    sourceComponent: root.bodyComponent()
                    onLoaded: {
                        if (item.maxWidth !== undefined) item.maxWidth = Qt.binding(() => col.parent.innerMax)
                        if (item.maxWidthHint !== undefined) item.maxWidthHint = Qt.binding(() => col.parent.innerMax)
                    }
                }
                Item { width: 1; height: second.active ? 6 : 0 }
                Loader {
                    id: second
                    active: root.shown && root.view.hasSecondary
                    visible: active
                    sourceComponent: caption
                    onLoaded: item.maxWidthHint = Qt.binding(() => col.parent.innerMax)
                }
                Item { width: 1; height: trailing.visible ? 2 : 0 }
                Loader {
                    id: trailing
                    active: root.placement === "trailingRow"
                    visible: active
                    x: col.width - width + 4
                    sourceComponent: MessageMeta {
                        meta: root.meta
                        conversation: root.conversation
                        row: root.row
                    }
                }
            }
        }
    }
    Component {
        id: edgeToEdge
        Column {
            readonly property real media: root.mediaWidth
            width: Math.max(media, headBox.visible ? headBox.width : 0)
            Item {
                id: headBox
                visible: !root.headerEmpty
                width: media
                height: visible && head.item ? (head.item as Item).height + 10 : 0
                KeptLoader {
                    id: head
                    x: 10
                    y: 6
                    wanted: !root.headerEmpty
                    sourceComponent: header
                    onLoaded: item.maxWidth = Qt.binding(() => headBox.width - 20)
                }
            }
            Item {
                width: bodyLoader.item ? (bodyLoader.item as Item).width : 0
                height: bodyLoader.item ? (bodyLoader.item as Item).height : 0
                Loader {
                    id: bodyLoader
                    sourceComponent: root.bodyComponent()
                }
                Loader {
                    active: root.placement === "overlay"
                    sourceComponent: pill
                    x: parent.width - (item ? (item as Item).width : 0) - 4
                    y: parent.height - (item ? (item as Item).height : 0) - 4
                }
            }
            Item {
                visible: root.placement !== "overlay"
                width: media
                height: visible ? block.height + 12 : 0
                Column {
                    id: block
                    x: 10
                    y: 6
                    width: parent.width - 20
                    Loader {
                        active: root.shown && root.view.hasSecondary
                        visible: active
                        sourceComponent: caption
                        onLoaded: item.maxWidthHint = Qt.binding(() => block.width)
                    }
                    Item { width: 1; height: 2 }
                    MessageMeta {
                        x: block.width - width + 4
                        meta: root.meta
                        conversation: root.conversation
                        row: root.row
                    }
                }
            }
        }
    }
    Component {
        id: bare
        Column {
            width: Math.max(plate.visible ? plate.width : 0, bodyLoader.item ? (bodyLoader.item as Item).width : 0) + 12
            Item { width: 1; height: 6 }
            Rectangle {
                id: plate
                visible: !root.headerEmpty
                x: root.mine ? parent.width - width - 6 : 6
                width: visible && head.item ? Math.ceil(head.item.naturalWidth) + 16 : 0
                height: visible && head.item ? (head.item as Item).height + 8 : 0
                radius: 10
                color: Theme.colors.plateSurface
                KeptLoader {
                    id: head
                    x: 8
                    y: 4
                    wanted: !root.headerEmpty
                    sourceComponent: header
                    onLoaded: item.maxWidth = Qt.binding(() => root.insetMax)
                }
            }
            Item { width: 1; height: plate.visible ? 4 : 0 }
            Loader {
                id: bodyLoader
                x: root.mine ? parent.width - width - 6 : 6
                sourceComponent: root.bodyComponent()
            }
            Item { width: 1; height: 6 }
        }
    }
    Component {
        id: ownedSurface
        Item {
            width: bodyLoader.item ? (bodyLoader.item as Item).width : 0
            height: bodyLoader.item ? (bodyLoader.item as Item).height : 0
            Loader {
                id: bodyLoader
                sourceComponent: root.bodyComponent()
            }
            MessageMeta {
                x: parent.width - width - 6
                y: parent.height - height - 4
                meta: root.meta
                hasOverride: true
                override: Theme.colors.textSecondary
                deliverySlotWidth: root.shown ? root.view.deliverySlotWidth : 14
                conversation: root.conversation
                row: root.row
            }
        }
    }
}
