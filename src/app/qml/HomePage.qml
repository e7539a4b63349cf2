import QtQuick
import Quillora

// The signed-in shell as far as it exists: the workspace's chat list. The home's model is made
// for this showing alone; a tapped row is selected through it and drawn selected.
Rectangle {
    id: page
    property string title: ""
    readonly property HomeViewModel home: App.newHome(page)

    color: Theme.colors.background

    Binding {
        target: page.home
        property: "windowWidth"
        value: page.Window.width
        when: page.home !== null
    }

    Rectangle {
        id: sidebar
        width: 340
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: Theme.colors.menuSurface

        AppText {
            id: heading
            objectName: "home-workspace"
            x: 16
            y: 16
            text: App.workspaceName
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
            model: App.chatList
            Accessible.role: Accessible.List
            Accessible.name: "Чаты"
            // Tab reaches the list; the arrow keys move through its rows, and the current row
            // holds the focus a screen reader follows.
            activeFocusOnTab: true
            reuseItems: true
            delegate: Item {
                objectName: "chat-row-" + model.chatId
                width: ListView.view.width
                height: 64
                focus: ListView.isCurrentItem
                // One item for a screen reader: title, preview and unread count.
                Accessible.role: Accessible.ListItem
                Accessible.name: model.accessibleName
                Accessible.selectable: true
                Accessible.selected: ListView.isCurrentItem

                Rectangle {
                    anchors.fill: parent
                    color: Theme.listState.hover
                    visible: parent.activeFocus
                }

                AvatarInitials {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 40
                    initials: model.initials
                    color: model.avatarColor
                }
                AppText {
                    x: 68
                    y: 12
                    width: parent.width - 68 - 64
                    elide: Text.ElideRight
                    text: model.title
                    textStyle: Theme.typography.bodyMedium
                    font.weight: Font.DemiBold
                    color: Theme.colors.textPrimary
                }
                AppText {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    y: 12
                    text: model.timeLabel
                    textStyle: Theme.typography.metaSecondary
                    color: Theme.colors.textTertiary
                }
                AppText {
                    x: 68
                    y: 34
                    width: parent.width - 68 - 16
                    elide: Text.ElideRight
                    text: model.preview
                    textStyle: Theme.typography.bodyMedium
                    color: Theme.colors.textSecondary
                }

                // The chat the home shows is drawn selected; a tap, or a screen reader's press,
                // selects it through the home's model.
                Rectangle {
                    objectName: "chat-row-selection"
                    z: -1
                    anchors.fill: parent
                    visible: page.home !== null && page.home.selectedChatId === model.chatId
                    color: Theme.colors.accentSoft
                }
                TapHandler {
                    onTapped: if (page.home) page.home.selectChat(model.chatId)
                }
                Accessible.onPressAction: if (page.home) page.home.selectChat(model.chatId)
            }
        }
    }
}
