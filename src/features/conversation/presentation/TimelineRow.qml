import QtQuick
import Quillora

// One row of the transcript, recycled by the list: a day divider, a notice, the top of the
// history, or a message (in its group row with the avatar column, in its selection wrapper
// while messages are picked, and growing in while it arrives). It keeps no state of a message:
// all of it comes from the row's roles, so a recycled row shows its new message at once.
// `ConversationView.bubble`, when set, draws the message in place of the message bubble; its
// root has a `row` property that receives this item.
// The row's strings, colour and presentation live in TimelineRowBase, so a recycled row leaves
// the script engine nothing to collect for them.
TimelineRowBase {
    id: row
    required property int index
    required kind
    required rowKey
    required messageId
    required text
    required timeText
    required property bool mine
    required senderId
    required senderLabel
    required authorName
    required senderColor
    required initials
    required avatarUrl
    required property bool joinsPrevious
    required property bool joinsNext
    required property bool showAvatar
    required property bool groupRow
    required delivery
    required receipt
    required property bool canRetry
    required property bool canDelete
    required property bool canEdit
    required property bool showsReceipts
    required property bool canPin
    required property bool canSelect
    required property bool selectable
    required property bool canReact
    required property bool offersThread
    required quotesId
    required property bool isDeleting
    required property bool isEditing
    required property bool isPinned
    required property bool selected
    required property bool highlighted
    required property bool arriving
    required albumIds
    required property int albumCount
    required property bool edited
    required property bool deleted
    required threadId
    required threadTitle
    required property int threadReplies
    required topState
    required failureReason
    required property bool guest
    required property bool actionable
    required presentation

    property ConversationViewModel conversation: null
    property Component bubble: null
    readonly property bool selecting: conversation !== null && conversation.selecting
    readonly property bool isMessage: kind === "message" || kind === "album"
    // This row, for the bubble made inside it (whose own `row` would shadow the id).
    readonly property Item self: row

    // The arrival: the height grows from the bottom (clipped) with an ease-out-cubic of t, the
    // opacity follows min(t / 0.75, 1), and the row slides 6 px into place.
    property real t: 1
    readonly property bool growing: grow.running
    function easeOutCubic(x) { return 1 - Math.pow(1 - x, 3) }
    function startArrival() {
        grow.stop()
        t = 1
        if (arriving && isMessage && !Kit.disableAnimations)
            grow.start()
    }
    NumberAnimation {
        id: grow
        target: row
        property: "t"
        from: 0.01
        to: 1
        duration: 240
    }
    onArrivingChanged: if (arriving) startArrival()
    // The row's height is the list's to place it: the columns inside it lay out now rather than
    // at the next frame, so a row made (or given a new message) stands at its real height.
    Component.onCompleted: {
        Kit.settleLayout(row)
        startArrival()
    }
    // A pooled row is only culled from drawing: hidden, so screen readers do not hear a row
    // that left the list (back at the same place it would read as a second copy of the row).
    // A row that held the keyboard gives it back to the list: its next message is another.
    property bool pooled: false
    visible: !pooled
    ListView.onPooled: {
        pooled = true
        if (keyed)
            dropKeyboard()
    }
    ListView.onReused: {
        pooled = false
        Kit.settleLayout(row)
        startArrival()
    }

    // The keyboard's place among the messages (TimelineList moves it with Up and Down): the
    // row itself, or while messages are picked its check box.
    property bool keyed: false
    function takeKeyboard() {
        keyed = true
        const box = selecting && selectable ? body.item : null
        if (box)
            box.forceActiveFocus(Qt.OtherFocusReason)
        else
            row.forceActiveFocus(Qt.OtherFocusReason)
    }
    function dropKeyboard() {
        keyed = false
        if (focus)
            focus = false
        const box = body.item
        if (box && box.focus)
            box.focus = false
    }
    // Picking starts or ends under the keyboard: it moves between the row and its check box.
    onSelectingChanged: if (keyed && (activeFocus || (body.item && body.item.activeFocus)))
                            takeKeyboard()

    objectName: growing ? "message-arrival-" + messageId : ""
    width: ListView.view ? ListView.view.width : 0
    height: Math.ceil(body.height * (growing ? easeOutCubic(t) : 1))
    clip: growing
    opacity: growing ? easeOutCubic(Math.min(t / 0.75, 1)) : 1
    Accessible.role: isMessage && !selecting ? Accessible.ListItem : Accessible.NoRole
    Accessible.focusable: isMessage && !selecting
    Accessible.name: !isMessage ? ""
                     : presented ? presentedName
                     : (mine || authorName.length === 0 ? "" : authorName + ": ")
                       + (albumCount > 1 ? "Альбом: " + albumCount : text)
                       + (timeText.length > 0 ? ", " + timeText : "")
    // Qt gives no accessible node to a run inside a text: the bubble's links and mentions.
    Accessible.description: isMessage && presented ? presentedDescription : ""

    Loader {
        id: body
        x: 24
        y: row.height - height + (row.growing ? (1 - row.opacity) * 6 : 0)
        width: row.width - 48
        sourceComponent: row.kind === "day" ? dayRow
                       : row.kind === "notice" ? noticeRow
                       : row.kind === "top" ? topRow
                       : messageRow
    }

    Component {
        id: dayRow
        DayDivider { label: row.text }
    }
    Component {
        id: noticeRow
        Loader {
            width: parent ? parent.width : 0
            sourceComponent: row.recordingSummary ? summaryCard : plainNotice
        }
    }
    Component {
        id: plainNotice
        SystemNotice {
            objectName: "system-notice-" + row.messageId
            text: row.text
        }
    }
    Component {
        id: summaryCard
        RecordingSummaryCard {
            width: parent ? parent.width : 0
            available: row.summaryAvailable
            onOpen: if (row.conversation) row.conversation.openRecordingSummary(row.messageId)
        }
    }
    Component {
        id: topRow
        TopOfHistory {
            state_: row.topState
            rootCard: threadRoot
        }
    }
    Component {
        id: messageRow
        SelectableRow {
            rowValues: row.self
            active: row.selecting
            selected: row.selected
            selectable: row.selectable
            // Named only while it is a check box: outside a selection a row would otherwise
            // copy its whole text into a script string for every message it shows.
            name: !row.selecting ? "" : row.albumCount > 1 ? "Альбом: " + row.albumCount : row.text
            onToggled: row.conversation.toggleSelection(row.messageId)
            // The same items whether or not a group's avatar column stands before the bubble:
            // a reused row moves its bubble over instead of making another.
            GroupMessageRow {
                width: parent.width
                avatarColumn: row.groupRow
                showAvatar: row.showAvatar
                rowValues: row.self
                Loader {
                    width: parent.width
                    sourceComponent: row.bubble !== null ? row.bubble : plainBubble
                    onLoaded: item.row = row
                }
            }
        }
    }
    Component {
        id: threadRoot
        ThreadRootCard {
            readonly property var card: row.conversation ? row.conversation.rootCard : ({})
            width: parent ? parent.width : 0
            senderName: card.senderName || ""
            text: card.text || ""
            deleted: card.deleted === true
            onOpen: if (row.conversation) row.conversation.openRoot()
        }
    }
    // The row is bound while the bubble is made, not handed over once it is loaded: the
    // bubble's bindings are then worked out once, with their row, instead of twice.
    Component {
        id: plainBubble
        MessageBubble { row: row.self }
    }
}
