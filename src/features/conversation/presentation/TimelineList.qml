import QtQuick
import Qt.labs.qmlmodels
import Quillora

// The transcript: a loading ring, the failure with "Повторить", the empty line, or the rows
// newest at the bottom (row 0 is the newest; the last row is the top of the history). Rows are
// recycled: everything a row shows comes from its roles. The chat's scroll position is kept by
// the home under the key "conversation-<chat id>" and restored when the chat shows again.
// PageUp and PageDown scroll a viewport, End goes to the newest message. Up and Down move the
// keyboard through the messages (day dividers and notices are passed over), from the newest
// one in view when none has it yet, keeping the one reached in view between the header and the
// composer; the Menu key or Shift+F10 opens its menu, the one a right click opens.
FocusScope {
    id: root
    property ConversationViewModel conversation: null
    property real topInset: 58
    property real bottomInset: 72
    property var scrollMemory: null
    property Component bubble: null
    // The conversation the list belongs to: what takes the keyboard inside it after a menu
    // keeps it.
    property Item view: root
    readonly property string phase: conversation ? conversation.timelineState : "loading"

    // The window's width picks the media boxes of the bubbles.
    Binding {
        target: root.conversation ? root.conversation.rows : null
        property: "windowWidth"
        value: root.Window.window ? root.Window.window.width : 1280
        when: root.conversation !== null
    }

    ProgressSpinner {
        objectName: "message-timeline-loading"
        anchors.centerIn: parent
        width: 20
        height: 20
        visible: root.phase === "loading"
    }
    TimelineFailed {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: root.phase === "failed"
        text: root.conversation ? root.conversation.failureText : ""
        onRetry: root.conversation.retryLoad()
    }
    AppText {
        objectName: "message-timeline-empty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        visible: root.phase === "empty"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: "Пока ни одного сообщения. Напишите первое."
        textStyle: Theme.typography.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The ring around the bubble of the message that has the keyboard.
    FocusRing {
        objectName: "message-keyboard-ring"
        parent: list.keyRow && list.keyRow.bubbleSurface ? list.keyRow.bubbleSurface : root
        shown: list.keyRow !== null && list.keyRow.activeFocus
        controlRadius: 16
    }

    AppScrollbar {
        objectName: "message-timeline-scrollbar"
        anchors.fill: parent
        topPadding: root.topInset
        bottomPadding: root.bottomInset
        visible: root.phase === "list"
        ListView {
            id: list
            objectName: "message-timeline"
            anchors.fill: parent
            focus: true
            activeFocusOnTab: true
            // The keyboard moves through the messages by the rules above, not from row to row
            // of the list; no current row is kept alive or followed.
            keyNavigationEnabled: false
            model: root.conversation ? root.conversation.rows : null
            verticalLayoutDirection: ListView.BottomToTop
            reuseItems: true
            // The script garbage of opening and scrolling is collected once the transcript has
            // rested a moment, so the next scroll starts with none to collect in its frames.
            onContentYChanged: restCollection.restart()
            Timer {
                id: restCollection
                interval: 250
                onTriggered: gc()
            }
            topMargin: root.topInset + 16
            bottomMargin: root.bottomInset + 16
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Сообщения"
            // One pool of reused rows per family (the model's `family`: a day divider, a
            // notice, the top, or a bubble of one body, beside a group's avatar column or not),
            // so a reused row keeps the items it drew and its new message only changes their values;
            // a row shared by every kind would tear its bubble's body down and make another
            // whenever the next message is of another kind. Each choice is the same row, made
            // from its own component: the pools go by component.
            delegate: DelegateChooser {
                role: "family"
                DelegateChoice { roleValue: 0; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 1; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 2; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 3; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 4; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 5; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 6; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 7; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 8; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 9; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 10; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 11; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 12; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 13; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 14; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 15; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 16; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 17; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 18; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 19; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                DelegateChoice { roleValue: 20; TimelineRow { conversation: root.conversation; bubble: root.bubble } }
                // A family the list does not know yet still gets its row.
                DelegateChoice { TimelineRow { conversation: root.conversation; bubble: root.bubble } }
            }

            property bool restored: false
            function bottomKey() {
                const index = indexAt(width / 2, contentY + height - bottomMargin - 1)
                if (index <= 0 || !root.conversation)
                    return ""
                const row = itemAtIndex(index)
                return row ? row.rowKey : ""
            }
            function restore() {
                if (restored || !root.scrollMemory || !root.conversation || count === 0)
                    return
                restored = true
                const key = root.scrollMemory.keptScroll(root.conversation.scrollKey)
                const row = key.length > 0 ? root.conversation.rows.rowOfMessage(key) : -1
                if (row > 0)
                    positionViewAtIndex(row, ListView.End)
            }
            onCountChanged: restore()
            Component.onCompleted: {
                // A list given rows as it is made takes the first as its current one: none.
                currentIndex = -1
                placedBottomMargin = bottomMargin
                restore()
                restCollection.restart()
            }
            // The composer block grew: the rows keep their distance from the newest edge, so a
            // list at the newest message still shows it right above the composer. (When it
            // shrinks, the list itself pulls a view at that edge back to it.)
            property real placedBottomMargin: NaN
            onBottomMarginChanged: {
                const grown = bottomMargin - placedBottomMargin
                placedBottomMargin = bottomMargin
                if (grown > 0 && count > 0)
                    contentY += grown
            }
            // The scrolling rules read and move the list through its viewport: older pages near
            // the top, the jump button, read reports, jumps to a message. It follows the list's
            // scrolls and the person's own movements itself.
            TimelineViewportAdapter {
                id: viewportAdapter
                list: list
                conversation: root.conversation
            }
            // Right after the first frame that draws rows, while the chat is idle, the rows of
            // the next screens are made ahead and wait in the reuse pools of their families:
            // the first scroll takes them from there instead of making a bubble in a frame.
            TimelineRowsAhead { list: list }
            // A click on the transcript gives it the keyboard (PageUp, PageDown, End); the
            // next Up or Down starts from the newest message in view.
            TapHandler {
                onTapped: {
                    if (list.keyRow)
                        list.keyRow.dropKeyboard()
                    list.forceActiveFocus(Qt.MouseFocusReason)
                }
            }

            // The row that has the keyboard (or had it last: a row that leaves the view gives
            // it back to the list), and the message whose menu the keyboard opened.
            property TimelineRow keyRow: null
            property string keyMenuFor: ""
            // Whether `item` lies in the part of the list between the header and the composer.
            function inView(item) {
                const at = item.mapToItem(list, 0, 0)
                return at.y + item.height > root.topInset && at.y < height - root.bottomInset
            }
            // The newest message row in view: the first message row at the composer's edge or
            // above it, else below it; -1 for a timeline without messages.
            function newestInView() {
                let index = indexAt(width / 2, contentY + height - root.bottomInset - 1)
                if (index < 0)
                    index = indexAt(width / 2, contentY + height - bottomMargin - 1)
                index = Math.max(index, 0)
                const rows = root.conversation.rows
                const found = rows.nextMessageRow(index - 1, 1)
                return found >= 0 ? found : rows.nextMessageRow(index, -1)
            }
            // Brings row `index` between the header and the composer (its top first when it is
            // taller than that) and gives it the keyboard.
            function keyTo(index) {
                let row = itemAtIndex(index)
                if (!row) {
                    positionViewAtIndex(index, ListView.Contain)
                    row = itemAtIndex(index)
                }
                if (!row)
                    return
                const at = row.mapToItem(list, 0, 0)
                const top = root.topInset + 8
                const bottom = height - root.bottomInset - 8
                let move = 0
                if (at.y < top || row.height > bottom - top)
                    move = at.y - top
                else if (at.y + row.height > bottom)
                    move = at.y + row.height - bottom
                if (move !== 0)
                    contentY = Math.max(originY - topMargin,
                                        Math.min(contentY + move,
                                                 originY + contentHeight + bottomMargin - height))
                if (keyRow && keyRow !== row)
                    keyRow.dropKeyboard()
                keyRow = row
                row.takeKeyboard()
            }
            // Up (1, older) or Down (-1, newer) from the message that has the keyboard.
            function stepMessages(direction) {
                const from = keyRow && keyRow.keyed && keyRow.isMessage && inView(keyRow)
                             ? keyRow.index : -1
                const to = from < 0 ? newestInView()
                                    : root.conversation.rows.nextMessageRow(from, direction)
                if (to >= 0)
                    keyTo(to)
            }
            function openKeyMenu() {
                if (root.conversation.selecting)
                    return
                if (!(keyRow && keyRow.keyed && keyRow.isMessage && inView(keyRow))) {
                    const index = newestInView()
                    if (index < 0)
                        return
                    keyTo(index)
                }
                const row = keyRow
                if (!row || !root.conversation.hasMenu(row.messageId))
                    return
                const anchor = row.bubbleSurface ? row.bubbleSurface : row
                const at = anchor.mapToItem(null, 0, anchor.height)
                keyMenuFor = row.messageId
                root.conversation.openMessageMenu(row.messageId, at.x, at.y)
            }
            // The menu the keyboard opened has closed, and the action chosen in it has run:
            // unless that action took the keyboard into the conversation (a reply, to the
            // composer; a selection, to its bar) or opened a dialog of its own, the keyboard goes
            // back to the message, as it does after a menu everywhere.
            Connections {
                target: root.conversation
                function onMessageMenuClosed(messageId) {
                    if (messageId === list.keyMenuFor) {
                        list.keyMenuFor = ""
                        list.afterKeyMenu(messageId)
                    }
                }
            }
            function afterKeyMenu(messageId) {
                const overlays = Kit.overlays
                if (!root.visible || (overlays && overlays.requests.rowCount() > 0))
                    return
                for (let item = list.Window.activeFocusItem; item; item = item.parent) {
                    if (item === root.view)
                        return
                }
                if (keyRow && keyRow.keyed && keyRow.messageId === messageId)
                    keyRow.takeKeyboard()
                else
                    list.forceActiveFocus(Qt.OtherFocusReason)
            }

            Keys.onPressed: (event) => {
                if (!root.conversation)
                    return
                if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                    if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                        return
                    stepMessages(event.key === Qt.Key_Up ? 1 : -1)
                    event.accepted = true
                } else if (event.key === Qt.Key_PageUp) {
                    root.conversation.pageBy(1)
                    event.accepted = true
                } else if (event.key === Qt.Key_PageDown) {
                    root.conversation.pageBy(-1)
                    event.accepted = true
                } else if (event.key === Qt.Key_End) {
                    root.conversation.goToNewest()
                    event.accepted = true
                } else if (event.key === Qt.Key_Menu
                           || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                    // The message with the keyboard (else the newest in view), under its bubble.
                    openKeyMenu()
                    event.accepted = true
                }
            }
            Component.onDestruction: {
                if (root.scrollMemory && root.conversation)
                    root.scrollMemory.keepScroll(root.conversation.scrollKey, bottomKey())
            }
        }
    }
}
