import QtQuick
import Quillora

// The sidebar's list of chats until the chat list pane takes its place: the section's title
// and the workspace's chats, one 64 px row each (avatar, title, time, preview); the home's
// selected chat is drawn selected, and a tap (or a screen reader's press, or Enter on the
// current row) selects a chat through the home.
Rectangle {
    id: root
    property HomeViewModel home: null
    property var rows: null
    property string title: "Чаты"

    objectName: "plain-chat-list"
    color: Theme.colors.menuSurface

    AppText {
        id: heading
        objectName: "home-section-title"
        x: 16
        y: 16
        text: root.title
        textStyle: Theme.typography.navTitle
        color: Theme.colors.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ListView {
        objectName: "home-chat-list"
        anchors.top: heading.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: root.rows
        Accessible.role: Accessible.List
        Accessible.name: root.title
        // Tab reaches the list; the arrow keys move through its rows, and the current row
        // holds the focus a screen reader follows.
        activeFocusOnTab: true
        reuseItems: true
        delegate: Item {
            id: row
            required property string chatId
            required property string title
            required property string preview
            required property string timeLabel
            required property string initials
            required property color avatarColor
            required property string accessibleName

            objectName: "chat-row-" + chatId
            width: ListView.view.width
            height: 64
            focus: ListView.isCurrentItem
            // One item for a screen reader: title, preview and unread count.
            Accessible.role: Accessible.ListItem
            Accessible.name: accessibleName
            Accessible.selectable: true
            Accessible.selected: root.home !== null && root.home.selectedChatId === chatId
            Accessible.onPressAction: root.select(chatId)
            Keys.onReturnPressed: root.select(chatId)
            Keys.onEnterPressed: root.select(chatId)

            Rectangle {
                anchors.fill: parent
                color: Theme.listState.hover
                visible: row.activeFocus || hover.hovered
            }
            // The chat the home shows is drawn selected.
            Rectangle {
                objectName: "chat-row-selection"
                anchors.fill: parent
                visible: row.Accessible.selected
                color: Theme.colors.accentSoft
            }
            Avatar {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                initials: row.initials
                color: row.avatarColor
            }
            AppText {
                x: 68
                y: 12
                width: parent.width - 68 - 64
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: row.title
                textStyle: Theme.typography.bodyMedium
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
            }
            AppText {
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 12
                text: row.timeLabel
                textStyle: Theme.typography.metaSecondary
                color: Theme.colors.textTertiary
            }
            AppText {
                x: 68
                y: 34
                width: parent.width - 68 - 16
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: row.preview
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.textSecondary
            }
            HoverHandler { id: hover }
            TapHandler {
                onTapped: root.select(row.chatId)
            }
        }
    }

    function select(chatId) {
        if (root.home)
            root.home.selectChat(chatId)
    }
}
