import QtQuick
import Qt.labs.qmlmodels
import Quillora

// The transcript: a loading ring, the failure with "Повторить", the empty line, or the rows
// newest at the bottom (row 0 is the newest; the last row is the top of the history). Rows are
// recycled: everything a row shows comes from its roles. The chat's scroll position is kept by
// the home under the key "conversation-<chat id>" and restored when the chat shows again.
// PageUp and PageDown scroll a viewport, End goes to the newest message.
FocusScope {
    id: root
    property ConversationViewModel conversation: null
    property real topInset: 58
    property real bottomInset: 72
    property var scrollMemory: null
    property Component bubble: null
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
            model: root.conversation ? root.conversation.rows : null
            verticalLayoutDirection: ListView.BottomToTop
            reuseItems: true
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
                placedBottomMargin = bottomMargin
                restore()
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
            // A click on the transcript gives it the keyboard (PageUp, PageDown, End).
            TapHandler { onTapped: list.forceActiveFocus(Qt.MouseFocusReason) }
            Keys.onPressed: (event) => {
                if (!root.conversation)
                    return
                if (event.key === Qt.Key_PageUp) {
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
                    // The keyboard's menu: the newest message in view, at its left edge.
                    const index = indexAt(width / 2, contentY + height - bottomMargin - 1)
                    const row = index >= 0 ? itemAtIndex(index) : null
                    if (row && row.isMessage && root.conversation.hasMenu(row.messageId)) {
                        const at = row.mapToItem(null, 48, row.height / 2)
                        root.conversation.openMessageMenu(row.messageId, at.x, at.y)
                    }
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
