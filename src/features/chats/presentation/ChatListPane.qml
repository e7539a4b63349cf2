import QtQuick
import Quillora

// The chat list pane: the sidebar of the chats and threads sections in the wide layout, the
// whole page in the compact one. Its model (ChatListPaneModel) prepares every row and state;
// this view lays them out. From top to bottom: the navigation bar with the section's title
// and, in the chats section, "Новый чат"; the search strip, which collapses as the list
// scrolls (its geometry comes from the model); the list, whose rows scroll under both; and, in
// the wide layout, the archive footer.
//
// The list starts with a gap of the bar and the strip (`topInset`) and ends with a filler that
// takes whatever the viewport has left, a 56 px tail and the room of the bottom bar, so even a
// short list scrolls far enough to collapse the strip. Tab goes new-chat button → search
// field → list → archive footer; Up and Down move between rows; Escape empties a typed query.
FocusScope {
    id: paneView
    property ChatListPaneModel model: null
    // Room kept free under the compact list for the bottom bar (68 + the bottom safe inset).
    property real bottomInset: model && !model.wide ? 68 : 0
    readonly property real topInset: bar.extent + 56
    readonly property bool wide: model ? model.wide : true
    property real filler: 0

    objectName: model && model.paneKey.length > 0 ? model.paneKey : "chat-list-pane"
    Keys.onEscapePressed: (event) => {
        if (paneView.model && paneView.model.query.length > 0) {
            paneView.model.editQuery("")
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    AppNavBar {
        id: bar
        z: 3
        width: paneView.width
        title: paneView.model ? paneView.model.title : ""
        centerTitle: true
        backdropColor: Theme.colors.background
        backdropSource: scroller
        trailing: paneView.model && paneView.model.showNewChat ? newChatButton : null
        alignTrailing: true
    }
    Component {
        id: newChatButton
        CircleButton {
            objectName: "chat-list-new-chat"
            size: 40
            glyph: 0xE172
            tooltip: "Новый чат"
            onClicked: if (paneView.model) paneView.model.newChat()
        }
    }

    // The search strip: 56 × v high under the bar, its field fading out over the first half of
    // the collapse and scaled down about its top; no input once mostly collapsed.
    Item {
        id: strip
        objectName: "chat-search-collapse"
        z: 2
        y: bar.extent
        width: paneView.width
        height: paneView.model ? paneView.model.stripHeight : 56
        clip: true
        enabled: paneView.model ? paneView.model.stripAcceptsInput : true
        Rectangle {
            anchors.fill: parent
            color: Theme.colors.background
        }
        Item {
            objectName: "chat-search-scale"
            width: strip.width
            height: 56
            transform: Scale {
                origin.x: strip.width / 2
                origin.y: 0
                yScale: paneView.model ? paneView.model.stripScale : 1
            }
            SearchField {
                id: search
                objectName: "chat-search-field"
                x: 12
                y: 4
                width: parent.width - 24
                hint: "Поиск"
                value: paneView.model ? paneView.model.query : ""
                contentOpacity: paneView.model ? paneView.model.stripOpacity : 1
                onChanged: (text) => { if (paneView.model) paneView.model.editQuery(text) }
            }
        }
    }

    AppScrollbar {
        id: scroller
        z: 1
        width: paneView.width
        height: paneView.height - (footer.visible ? footer.height : 0)
        flickable: list
        topPadding: paneView.wide ? paneView.topInset - 56 : paneView.topInset
        bottomPadding: paneView.wide ? 0 : paneView.bottomInset
        objectName: "chat-list-scrollbar"

        ListView {
            id: list
            objectName: "chat-list-scroll"
            anchors.fill: parent
            visible: paneView.model !== null && paneView.model.state === "list"
            model: paneView.model
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            Accessible.role: Accessible.List
            Accessible.name: paneView.model ? paneView.model.title : ""

            header: Item { width: list.width; height: paneView.topInset }
            footer: Item { width: list.width; height: paneView.filler + 56 + paneView.bottomInset }

            // The list keeps its current row through inserts, removals and moves, so by the
            // time the keyboard comes in that row may lie far outside the viewport (the server's
            // chats arrived above the people listed first, say): entering, the keyboard takes a
            // row the person sees, and Up and Down keep the row they reach in sight.
            onActiveFocusChanged: if (activeFocus) paneView.enterList()
            Keys.onUpPressed: paneView.stepRow(-1)
            Keys.onDownPressed: paneView.stepRow(1)

            onContentYChanged: paneView.reportScroll()
            // Later in the turn: the footer is part of the figures the filler is read from.
            onContentHeightChanged: Qt.callLater(paneView.updateFiller)
            onHeightChanged: Qt.callLater(paneView.updateFiller)
            onCountChanged: Qt.callLater(paneView.updateFiller)

            delegate: FocusScope {
                id: slot
                required property var model
                required property int index
                required property string rowType
                // A delegate waiting in the reuse pool is hidden, so neither the screen nor a
                // screen reader meets the row it last showed.
                property bool pooled: false
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false
                visible: !pooled
                width: ListView.view.width
                height: loader.item ? loader.item.height : 0
                focus: ListView.isCurrentItem

                Loader {
                    id: loader
                    width: slot.width
                    focus: true
                    sourceComponent: slot.rowType === "chat" || slot.rowType === "thread" ? chatRow
                                   : slot.rowType === "contact" ? contactRow
                                   : slot.rowType === "message" ? messageRow
                                   : slot.rowType === "groupHeader" ? groupHeader
                                   : slot.rowType === "orderToggle" ? orderToggle
                                   : slot.rowType === "archive" ? archiveRow
                                   : lineRow
                }
                Component {
                    id: chatRow
                    ChatRow {
                        width: slot.width
                        focus: true
                        values: slot.model
                        index: slot.index
                        pane: paneView.model
                    }
                }
                Component {
                    id: contactRow
                    ContactRow {
                        width: slot.width
                        focus: true
                        values: slot.model
                        index: slot.index
                        pane: paneView.model
                    }
                }
                Component {
                    id: messageRow
                    SearchResultRow {
                        width: slot.width
                        focus: true
                        values: slot.model
                        index: slot.index
                        pane: paneView.model
                    }
                }
                Component {
                    id: groupHeader
                    ThreadGroupHeader {
                        width: slot.width
                        values: slot.model
                    }
                }
                Component {
                    id: orderToggle
                    ThreadsOrderToggle {
                        width: slot.width
                        byGroup: paneView.model ? paneView.model.threadsByGroup : false
                        onChosen: (byGroup) => { if (paneView.model) paneView.model.chooseThreadsOrder(byGroup) }
                    }
                }
                Component {
                    id: archiveRow
                    ChatListArchiveRow {
                        width: slot.width
                        focus: true
                        label: slot.model.text
                        onClicked: if (paneView.model) paneView.model.openArchive()
                    }
                }
                Component {
                    id: lineRow
                    ChatListLineRow {
                        width: slot.width
                        values: slot.model
                        index: slot.index
                        pane: paneView.model
                    }
                }
            }
        }
    }

    // What the pane shows in place of the list: a loading or empty line, a failure with
    // "Повторить", or the empty threads card.
    Item {
        objectName: "chat-list-state"
        z: 1
        visible: paneView.model !== null && paneView.model.state !== "list"
        y: paneView.topInset
        width: paneView.width
        height: paneView.height - paneView.topInset - paneView.bottomInset - (footer.visible ? footer.height : 0)
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 4
            visible: paneView.model !== null && paneView.model.state !== "emptyCard"
            AppText {
                objectName: "chat-list-state-text"
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: paneView.model ? paneView.model.stateText : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                lineHeight: Math.round(12 * 1.4)
                color: Theme.colors.textTertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextButton {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: paneView.model !== null && paneView.model.stateRetry
                label: "Повторить"
                onClicked: if (paneView.model) paneView.model.retry()
            }
        }
        ChatListEmptyCard {
            anchors.centerIn: parent
            visible: paneView.model !== null && paneView.model.state === "emptyCard"
            title: paneView.model ? paneView.model.stateText : ""
            hint: paneView.model ? paneView.model.stateHint : ""
        }
    }

    ChatListArchiveFooter {
        id: footer
        z: 1
        visible: paneView.model !== null && paneView.model.showArchiveFooter
        anchors.bottom: parent.bottom
        width: paneView.width
        label: paneView.model ? paneView.model.archivedLabel : ""
        onClicked: if (paneView.model) paneView.model.openArchive()
    }

    // The part of the list's viewport not covered by the bar and the strip above it or the
    // bottom bar below it, in content coordinates.
    function seenTop() {
        return list.contentY + strip.mapToItem(list, 0, strip.height).y
    }
    function seenBottom() {
        return list.contentY + list.height - bottomInset
    }
    function rowSeen(item) {
        return item !== null && item.y + item.height > seenTop() && item.y < seenBottom()
    }
    function enterList() {
        if (list.count === 0 || rowSeen(list.currentItem))
            return
        var index = list.indexAt(list.width / 2, seenTop() + 1)
        list.currentIndex = index >= 0 ? index : 0
        keepCurrentInView()
    }
    function stepRow(step) {
        if (step > 0)
            list.incrementCurrentIndex()
        else
            list.decrementCurrentIndex()
        keepCurrentInView()
    }
    function keepCurrentInView() {
        var item = list.currentItem
        if (!item)
            return
        if (item.y < seenTop())
            list.contentY -= seenTop() - item.y
        else if (item.y + item.height > seenBottom())
            list.contentY += item.y + item.height - seenBottom()
    }

    function reportScroll() {
        if (model)
            model.listScrolled(list.contentY - list.originY, Math.max(0, list.contentHeight - list.height))
    }
    // The filler: what the rows leave of the viewport below the top gap. Set from the list's
    // own figures after each change (never bound to them: the footer is part of them).
    function updateFiller() {
        var footerHeight = list.footerItem ? list.footerItem.height : filler + 56 + bottomInset
        var rows = list.contentHeight - topInset - footerHeight
        var next = Math.max(0, list.height - topInset - rows)
        if (Math.abs(next - filler) > 0.5)
            filler = next
    }
}
