import QtQuick
import Quillora

// The group information screen ("group-info"), laid out from its GroupInfoViewModel: the
// header on the conversation's dot pattern ("group-info-header": back, edit, the avatar 72,
// the title, the identity line and the description; 220 high, 268 with a description), then
// the failure view, a small spinner while nothing is known, or the content: with an attachment
// catalogue the action row ("group-info-actions": звук, поиск, ещё) over the pinned tab strip
// and its pages, each centred and at most 790 wide; without one the members and settings
// cards.
//
// The tab pages: "Беседка" is the group gazebo's recordings tab (without a gazebo store the
// text "Беседка группы недоступна"), "Участники" the members, "Ветки" the group's threads
// (opened in the conversation pane), "Медиа" and "Файлы" the chat's attachment catalogue, whose
// file rows show their message in the chat. Each page's model is made when the page is made and
// ended with it. Escape goes back (a menu or dialog on top closes first: it holds the keyboard).
Rectangle {
    id: info
    property GroupInfoViewModel model: null
    property int currentTab: 0
    readonly property real contentWidth: Math.min(790, width - 32)
    readonly property var tabs: model ? model.tabs : []

    objectName: "group-info"
    color: Theme.colors.background
    implicitWidth: 720
    implicitHeight: 720
    Accessible.role: Accessible.Pane
    Accessible.name: model ? model.title : ""

    Component.onDestruction: if (model) model.dispose()
    // Opened by the person: the keyboard starts at "Назад".
    Component.onCompleted: back.forceActiveFocus()
    Keys.onEscapePressed: if (model) model.back()

    // --- the header
    PatternBackground {
        id: header
        objectName: "group-info-header"
        width: parent.width
        height: info.model ? info.model.headerHeight : 220
        clip: true

        Column {
            id: heroColumn
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40
            width: Math.min(parent.width - 112, 560)
            spacing: 0

            Item {
                id: avatarSlot
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                AuthenticatedAvatar {
                    objectName: "group-info-avatar"
                    size: 72
                    avatarUrl: info.model ? info.model.avatarUrl : ""
                    name: info.model && info.model.hasDetails ? info.model.title : "?"
                    initials: info.model ? info.model.initials : "?"
                    color: Kit.identityColor(info.model ? info.model.chatId : "")
                }
            }
            Item { width: 1; height: 12 }
            AppText {
                objectName: "group-info-title"
                width: parent.width
                text: info.model ? info.model.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppText {
                objectName: "group-info-identity"
                visible: info.model !== null && info.model.hasDetails
                width: parent.width
                text: info.model ? info.model.identityLine : ""
                textFormat: Text.PlainText
                textStyle: Theme.typography.secondary
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 6; visible: description.visible }
            AppText {
                id: description
                objectName: "group-info-description"
                visible: text.length > 0
                width: parent.width
                text: info.model ? info.model.description : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textMuted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    // Over the header, first in the Tab order: back, edit, then the avatar when it opens.
    CircleButton {
        id: back
        objectName: "group-info-back"
        x: 12
        y: 8
        size: 40
        tooltip: "Назад"
        glyph: 0xE048 // arrow-left
        onClicked: info.model.back()
    }
    CircleButton {
        id: editButton
        objectName: "group-info-edit"
        visible: info.model !== null && info.model.canEdit
        x: info.width - width - 12
        y: 8
        size: 40
        tooltip: "Редактировать группу"
        glyph: 0xE1F9 // pencil
        onClicked: info.model.edit()
    }
    AppButton {
        objectName: "group-info-photo"
        visible: info.model !== null && info.model.avatarOpens
        x: header.x + heroColumn.x + avatarSlot.x
        y: header.y + heroColumn.y + avatarSlot.y
        width: avatarSlot.width
        height: avatarSlot.height
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Открыть фото группы"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: info.model.openAvatar()
        background: Rectangle {
            radius: width / 2
            color: parent.hovered ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
            border.width: parent.visualFocus ? 2 : 0
            border.color: Theme.colors.accent
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // --- the body
    Item {
        id: bodyArea
        y: header.height
        width: info.width
        height: Math.max(0, info.height - y)

        Loader {
            anchors.fill: parent
            sourceComponent: !info.model ? null
                           : info.model.body === "failed" ? failedBody
                           : info.model.body === "loading" ? loadingBody
                           : info.model.tabbed ? tabbedBody : cardsBody
        }
    }

    Component {
        id: failedBody
        Item {
            objectName: "group-info-failed"
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 360)
                spacing: 8
                AppText {
                    width: parent.width
                    text: info.model ? info.model.failureText : ""
                    textFormat: Text.PlainText
                    color: Theme.colors.textMuted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TextButton {
                    objectName: "group-info-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Повторить"
                    onClicked: info.model.retry()
                }
            }
        }
    }
    Component {
        id: loadingBody
        Item {
            objectName: "group-info-loading"
            ProgressSpinner { anchors.centerIn: parent }
        }
    }

    Component {
        id: tabbedBody
        Item {
            id: tabbed
            Column {
                id: top
                x: Math.round((tabbed.width - width) / 2)
                y: 12
                width: info.contentWidth
                spacing: 12

                Row {
                    id: actions
                    objectName: "group-info-actions"
                    width: parent.width
                    spacing: 8
                    readonly property real tileWidth: (width - 16) / 3
                    DirectChatActionTile {
                        objectName: "group-info-mute"
                        width: actions.tileWidth
                        label: "звук"
                        accessibleLabel: "звук"
                        glyph: info.model && info.model.muted ? 0xE1AC : 0xE1AB // volume-x, volume-2
                        toggle: true
                        checked: info.model !== null && info.model.muted
                        onClicked: info.model.toggleMute()
                    }
                    DirectChatActionTile {
                        objectName: "group-info-search"
                        width: actions.tileWidth
                        label: "поиск"
                        accessibleLabel: "поиск"
                        glyph: 0xE151 // search
                        onClicked: info.model.search()
                    }
                    DirectChatActionTile {
                        id: moreTile
                        objectName: "group-info-more"
                        width: actions.tileWidth
                        label: "ещё"
                        accessibleLabel: "ещё"
                        glyph: 0xE0B6 // ellipsis
                        onClicked: {
                            const p = moreTile.mapToItem(null, moreTile.width / 2, moreTile.height)
                            info.model.showMore(p.x, p.y)
                        }
                    }
                }

                Rectangle {
                    id: strip
                    objectName: "group-info-tabs"
                    width: parent.width
                    height: 44
                    radius: 12
                    color: Theme.colors.mutedSurface
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Разделы группы"
                    border.width: activeFocus ? 2 : 0
                    border.color: Theme.colors.accent
                    Keys.onLeftPressed: info.currentTab = Math.max(0, info.currentTab - 1)
                    Keys.onRightPressed: info.currentTab = Math.min(info.tabs.length - 1,
                                                                      info.currentTab + 1)
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: info.tabs
                            delegate: AppButton {
                                id: tab
                                required property var modelData
                                required property int index
                                readonly property bool isCurrent: index === info.currentTab
                                objectName: "group-info-tab-" + modelData.key
                                width: strip.width / Math.max(1, info.tabs.length)
                                height: strip.height
                                focusPolicy: Qt.NoFocus
                                Accessible.role: Accessible.PageTab
                                Accessible.name: modelData.label
                                Accessible.selected: isCurrent
                                onClicked: info.currentTab = index
                                background: Rectangle {
                                    x: 4
                                    y: 4
                                    width: tab.width - 8
                                    height: tab.height - 8
                                    radius: 8
                                    color: tab.isCurrent ? Theme.colors.cardSurface : "transparent"
                                }
                                contentItem: AppText {
                                    text: tab.modelData.label
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.pixelSize: 13
                                    font.weight: tab.isCurrent ? Font.DemiBold : Font.Normal
                                    color: tab.isCurrent ? Theme.colors.textPrimary : Theme.colors.textMuted
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 9
                                    maximumLineCount: 1
                                }
                            }
                        }
                    }
                }
            }

            ListView {
                id: pages
                objectName: "group-info-pages"
                y: top.y + top.height + 8
                width: tabbed.width
                height: Math.max(0, tabbed.height - y)
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                // A tab shows its page at once.
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                interactive: false
                clip: true
                model: info.tabs
                // The strip moves the pages; they do not swipe.
                currentIndex: info.currentTab
                reuseItems: true
                cacheBuffer: 0
                delegate: Item {
                    id: page
                    required property var modelData
                    required property int index
                    width: pages.width
                    height: pages.height
                    Loader {
                        x: Math.round((page.width - width) / 2)
                        width: Math.min(page.width, 790)
                        height: page.height
                        // Only the shown page takes part in the Tab order.
                        enabled: page.index === info.currentTab
                        active: Math.abs(page.index - info.currentTab) <= 1
                        sourceComponent: info.pageFor(page.modelData.key)
                    }
                }
            }
        }
    }
    function pageFor(key) {
        switch (key) {
        case "members": return membersTab
        case "gazebo": return model && model.gazeboAvailable ? gazeboTab : noGazebo
        case "threads": return threadsTab
        case "media": return mediaTab
        case "files": return filesTab
        }
        return null
    }
    Component {
        id: membersTab
        GroupMembersTab { screen: info.model }
    }
    Component {
        id: gazeboTab
        GroupGazeboRecordingsTab {
            id: recordings
            objectName: "group-info-recordings"
            Component.onCompleted: {
                // Made once: the group and the first may-manage flag; later flags are handed on.
                if (info.model)
                    model = App.newGroupGazeboRecordings(recordings, info.model.chatId,
                                                         info.model.canManageGazebo)
            }
            Component.onDestruction: if (model) model.dispose()
            Connections {
                target: info.model
                function onChanged() {
                    if (recordings.model && info.model)
                        recordings.model.setCanManage(info.model.canManageGazebo)
                }
            }
        }
    }
    Component {
        id: noGazebo
        Item {
            objectName: "group-info-gazebo-page"
            AppText {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                text: "Беседка группы недоступна"
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.textTertiary
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Component {
        id: threadsTab
        GroupThreadsTab {
            store: info.model ? info.model.threads : null
            onOpenThread: (threadId) => info.model.openThread(threadId)
        }
    }
    Component {
        id: mediaTab
        ChatAttachmentPane {
            store: info.model ? info.model.attachments : null
            category: "media"
        }
    }
    Component {
        id: filesTab
        ChatAttachmentPane {
            store: info.model ? info.model.attachments : null
            category: "files"
            showsInChat: true
            onShowInChat: (messageId) => info.model.showInChat(messageId)
        }
    }

    Component {
        id: cardsBody
        GroupInfoCards { screen: info.model }
    }
}
