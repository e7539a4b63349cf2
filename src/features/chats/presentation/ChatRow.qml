import QtQuick
import Quillora

// One chat or thread row of the chat list pane (key "chat-row-<id>"), drawn from the pane
// model's row values (`values`, the delegate's model data). Dense (the wide sidebar): a 40 px
// picture, two lines, the trailing block drawn over the right end of the text, padding 14 x 10.
// Compact: a 56 px picture, three lines, the trailing block in a column of its own, padding
// 14 x 6. The selected or hovered fill, a 0.5 px separator from the text's left edge.
//
// A click opens the row; a right click, the Menu key or Shift+F10 opens the row's menu (pin,
// mute, archive, leave or delete) at the pointer or the row, and the chosen action runs after
// the menu closed. A finger or pen swiping left mutes or unmutes at 35 % of the width (a mouse
// never swipes). A message dragged from a conversation of this application onto another chat's
// row outlines it and is forwarded there on drop. Thread rows have none of these.
FocusScope {
    id: row
    property var values: null
    property int index: -1
    property ChatListPaneModel pane: null
    readonly property string chatId: values ? values.chatId : ""
    readonly property real a: values ? values.pictureSize : 40
    readonly property bool dense: values ? values.dense : true
    readonly property real pad: dense ? 10 : 6
    readonly property bool hovered: pointer.hovered
    readonly property color highlight: values && values.selected ? Theme.listState.selected
                                       : hovered || row.activeFocus ? Theme.listState.hover
                                       : "transparent"
    readonly property color fill: Qt.tint(Theme.colors.background, highlight)

    // The silence swipe: the row's offset (0 or negative) while a finger or pen drags it.
    property real swipeOffset: 0
    property bool swiping: false
    // An acceptable message is held over the row.
    property bool dropHeld: false

    objectName: "chat-row-" + chatId
    height: box.height
    activeFocusOnTab: false

    Accessible.role: Accessible.ListItem
    Accessible.name: values ? values.accessibleName : ""
    Accessible.description: values ? values.accessibleDescription : ""
    Accessible.selectable: true
    Accessible.selected: values ? values.selected : false
    Accessible.onPressAction: row.open()
    Keys.onReturnPressed: row.open()
    Keys.onEnterPressed: row.open()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu
                || event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            var at = row.mapToItem(null, Math.min(row.width / 2, 120), row.height / 2)
            row.openMenu(at.x, at.y)
            event.accepted = true
        }
    }

    function open() {
        if (pane)
            pane.activate(index)
    }
    // The row's menu at a point of the window; nothing for rows without one.
    function openMenu(x, y) {
        if (!pane || !values || !values.hasMenu)
            return
        var entries = pane.menuEntries(index)
        if (entries.length === 0)
            return
        var items = entries.map(e => ({ label: e.label, icon: e.icon, destructive: e.danger }))
        var chat = chatId
        var model = pane
        Kit.showDesktopActionMenu(x, y, items, false, function(chosen) {
            var entry = entries[chosen]
            if (entry && model)
                model.runMenuAction(chat, entry.action, entry.shownAt)
        })
    }
    function releaseSwipe(cancelled) {
        var offset = swipeOffset
        swiping = false
        swipeOffset = 0
        if (pane && values && values.swipe)
            pane.swipeReleased(chatId, offset, row.width, cancelled)
    }

    // Behind the swiped row: what letting go would do. Made when a swipe begins: most rows are
    // never swiped, and a list made at start makes many rows at once.
    Rectangle {
        id: swipeBackground
        objectName: "mute-swipe-background"
        visible: row.swipeOffset !== 0
        anchors.fill: parent
        color: Theme.colors.mutedSurface
        Loader {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            active: swipeBackground.visible
            sourceComponent: swipeHint
        }
    }
    Component {
        id: swipeHint
        Column {
            spacing: 2
            Icon {
                objectName: "swipe-mute-icon"
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: row.values && row.values.muted ? 0xE059 : 0xE05A
                size: 16
                color: Theme.colors.textSecondary
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: row.values && row.values.muted ? "Включить" : "Без звука"
                font.pixelSize: 11
                font.weight: Font.Normal
                lineHeight: Math.round(11 * 1.3)
                color: Theme.colors.textSecondary
            }
        }
    }

    SwipeDragArea {
        id: swipe
        objectName: row.values && row.values.swipe ? "mute-swipe-" + row.chatId : ""
        width: row.width
        height: box.height
        onDragUpdated: (dx) => {
            if (!row.values || !row.values.swipe)
                return
            row.swiping = true
            row.swipeOffset = Math.max(-row.width, Math.min(0, row.swipeOffset + dx))
        }
        onDragEnded: row.releaseSwipe(false)
        onDragCanceled: row.releaseSwipe(true)

        Item {
            id: box
            objectName: "chat-" + row.chatId
            x: row.swipeOffset
            width: row.width
            height: 2 * row.pad + Math.max(row.a, texts.height)
            Behavior on x {
                enabled: !row.swiping
                NumberAnimation {
                    duration: 180
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.curves.easeOut
                }
            }

            Rectangle {
                anchors.fill: parent
                color: row.swipeOffset !== 0 ? row.fill : row.highlight
            }

            ChatRowPicture {
                x: 14
                y: row.pad
                chatId: row.chatId
                size: row.a
                picture: row.values ? row.values.picture : "initials"
                initials: row.values ? row.values.initials : ""
                color: row.values ? row.values.pictureColor : "transparent"
                pictureUrl: row.values ? row.values.pictureUrl : ""
                presenceDot: row.values ? row.values.presenceDot : false
                presence: row.values ? row.values.presence : ""
                groupPicture: row.values ? row.values.groupPicture : "none"
                groupPictureUrl: row.values ? row.values.groupPictureUrl : ""
                groupInitials: row.values ? row.values.groupInitials : ""
                groupColor: row.values ? row.values.groupColor : "transparent"
                threadBadge: row.values ? row.values.threadBadge : 0
            }

            Item {
                id: textArea
                x: 14 + row.a + 10
                y: row.pad
                width: Math.max(0, row.width - x - 14)
                height: texts.height
                readonly property real columnWidth: row.dense ? width
                                                    : Math.max(0, width - 8 - trailing.width)

                Column {
                    id: texts
                    width: textArea.columnWidth
                    ChatTitleLine {
                        width: row.dense ? Math.max(0, parent.width - 64) : parent.width
                        chatId: row.chatId
                        title: row.values ? row.values.title : ""
                        groupTitle: row.values ? row.values.groupInTitle : ""
                        muted: row.values ? row.values.muted : false
                        pinned: row.values ? row.values.pinned : false
                        external: row.values ? row.values.external : false
                        workspaceName: row.values ? row.values.hostWorkspaceName : ""
                    }
                    Item { width: 1; height: 3 }
                    AppText {
                        objectName: visible ? "chat-author-" + row.chatId : ""
                        visible: row.values ? row.values.author.length > 0 : false
                        width: parent.width
                        text: row.values ? row.values.author : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        font.letterSpacing: 0
                        lineHeight: 16
                        color: Theme.colors.textPrimary
                    }
                    Item {
                        visible: row.values ? row.values.author.length > 0 : false
                        width: 1
                        height: 3
                    }
                    ChatPreviewLine {
                        width: row.dense && row.values && row.values.hasBadges
                               ? Math.max(0, parent.width - 64) : parent.width
                        chatId: row.chatId
                        prefix: row.values ? row.values.previewPrefix : ""
                        draftPrefix: row.values ? row.values.draftPrefix : false
                        text: row.values ? row.values.previewText : ""
                        fade: row.values ? row.values.fade : false
                        fadeColor: row.fill
                    }
                    // Every compact row is three lines high.
                    Item {
                        objectName: visible ? "chat-third-line-" + row.chatId : ""
                        visible: row.values ? row.values.thirdLine : false
                        width: parent.width
                        height: 18
                        Accessible.ignored: true
                    }
                }
                ChatRowTrailing {
                    id: trailing
                    anchors.right: parent.right
                    chatId: row.chatId
                    timeLabel: row.values ? row.values.timeLabel : ""
                    status: row.values ? row.values.status : ""
                    statusTooltip: row.values ? row.values.statusTooltip : ""
                    hasBadges: row.values ? row.values.hasBadges : false
                    gazeboActivity: row.values ? row.values.gazeboActivity : []
                    surface: row.fill
                    mention: row.values ? row.values.mention : false
                    unread: row.values ? row.values.unread : 0
                    unreadText: row.values ? row.values.unreadText : ""
                    unreadPill: row.values ? row.values.unreadPill : false
                    muted: row.values ? row.values.muted : false
                }
            }

            Rectangle {
                objectName: "chat-row-separator"
                x: row.a + 24
                y: parent.height - height
                width: Math.max(0, parent.width - x)
                height: 0.5
                color: Theme.colors.border
            }

            HoverHandler {
                id: pointer
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: row.open()
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                enabled: row.values ? row.values.hasMenu : false
                onTapped: (eventPoint) => row.openMenu(eventPoint.scenePosition.x,
                                                       eventPoint.scenePosition.y)
            }
        }
    }

    // A message dragged out of a conversation of this application: only in-process drags that
    // carry the application's own key, and never onto the message's own chat.
    DropArea {
        id: drop
        anchors.fill: parent
        enabled: row.values ? row.values.dropTarget : false
        keys: [row.pane ? row.pane.messageDragKey : ""]
        onEntered: (drag) => {
            var source = drag.source
            var ok = source !== null && source !== undefined && row.pane !== null
                     && row.pane.canDrop(row.chatId, String(source.messageChatId || ""))
            drag.accepted = ok
            row.dropHeld = ok
        }
        onExited: row.dropHeld = false
        onDropped: (event) => {
            var source = event.source
            row.dropHeld = false
            if (source && row.pane
                    && row.pane.drop(row.chatId, String(source.messageId || ""),
                                     String(source.messageChatId || "")))
                event.accept()
        }
    }
    Rectangle {
        objectName: "chat-row-drop-outline"
        visible: row.dropHeld
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.accent
    }
}
