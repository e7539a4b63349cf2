import QtQuick
import QtQuick.Window
import Quillora

// The direct chat's information screen ("direct-chat-info"), laid out from its
// DirectChatInfoModel: the header on the conversation's dot pattern (back, the avatar with its
// presence dot, the name, the presence line and the job title; 250 high, 176 below a window
// height of 520), the three action tiles, the tab strip "Инфо" / "Медиа" / "Файлы" and the
// swipeable pages, everything below the header centred and at most 790 wide.
//
// The media and files pages are the chat's attachment catalogue over the model's attachment
// store. Escape closes the screen (a sheet or dialog on top closes first: it holds the
// keyboard).
Rectangle {
    id: screen
    property DirectChatInfoModel model: null
    property int currentTab: 0
    readonly property real contentWidth: Math.min(790, width - 32)

    objectName: "direct-chat-info"
    color: Theme.colors.background
    implicitWidth: 720
    implicitHeight: 720
    Accessible.role: Accessible.Pane
    Accessible.name: model ? model.name : ""

    Binding {
        target: screen.model
        property: "windowHeight"
        value: screen.Window.height > 0 ? screen.Window.height : screen.height
        when: screen.model !== null
    }
    Component.onDestruction: if (model) model.dispose()
    onCurrentTabChanged: if (pages.currentIndex !== currentTab) pages.currentIndex = currentTab
    Keys.onEscapePressed: if (model) model.close()

    // --- the header
    PatternBackground {
        id: hero
        objectName: "direct-chat-info-hero"
        width: parent.width
        height: screen.model ? screen.model.heroHeight : 250
        clip: true

        Column {
            id: heroColumn
            anchors.horizontalCenter: parent.horizontalCenter
            y: screen.model ? screen.model.heroTopGap : 20
            width: Math.min(parent.width - 112, 560)
            spacing: 0

            Item {
                id: avatarSlot
                objectName: "direct-chat-info-avatar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: avatar.size
                height: avatar.size
                Avatar {
                    id: avatar
                    size: screen.model ? screen.model.avatarSize : 88
                    seed: screen.model ? screen.model.identityKey : ""
                    initials: screen.model ? screen.model.initials : ""
                    color: screen.model ? screen.model.avatarColor : Theme.colors.accent
                    presence: screen.model ? screen.model.presence : ""
                    statusSize: screen.model ? screen.model.dotSize : 16
                    surface: Theme.colors.chatBackground
                    pictureUrl: screen.model ? screen.model.avatarPath : ""
                }
            }
            Item { width: 1; height: screen.model ? screen.model.nameGap : 12 }
            AppText {
                objectName: "direct-chat-info-name"
                width: parent.width
                text: screen.model ? screen.model.name : ""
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
                objectName: "direct-chat-info-presence"
                visible: screen.model !== null && screen.model.hasUser
                width: parent.width
                text: screen.model ? screen.model.presenceText : ""
                textFormat: Text.PlainText
                textStyle: Theme.typography.secondary
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AppText {
                objectName: "direct-chat-info-job-title"
                visible: text.length > 0
                width: parent.width
                text: screen.model ? screen.model.jobTitle : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.textMuted
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    // Over the header, first in the Tab order.
    CircleButton {
        id: back
        objectName: "direct-chat-info-back"
        x: 12
        y: 8
        size: 40
        tooltip: "Назад"
        glyph: 0xE048 // arrow-left
        onClicked: screen.model.close()
    }
    AppButton {
        objectName: "direct-chat-info-photo"
        visible: screen.model !== null && screen.model.hasPicture
        x: hero.x + heroColumn.x + avatarSlot.x
        y: hero.y + heroColumn.y + avatarSlot.y
        width: avatarSlot.width
        height: avatarSlot.height
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Открыть фото контакта"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: screen.model.openPhoto()
        background: Rectangle {
            radius: width / 2
            color: "transparent"
            border.width: parent.visualFocus ? 2 : 0
            border.color: Theme.colors.accent
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // --- below the header
    Column {
        id: body
        x: Math.round((screen.width - width) / 2)
        y: hero.height + 12
        width: screen.contentWidth
        spacing: 12

        Row {
            id: actions
            objectName: "direct-chat-info-actions"
            width: parent.width
            spacing: 8
            readonly property real tileWidth: (width - 16) / 3
            DirectChatActionTile {
                objectName: "direct-chat-info-mute"
                width: actions.tileWidth
                label: "звук"
                glyph: screen.model && screen.model.muted ? 0xE1AC : 0xE1AB // volume-x, volume-2
                accessibleLabel: screen.model ? screen.model.soundLabel : ""
                toggle: true
                checked: screen.model !== null && screen.model.muted
                onClicked: screen.model.toggleMute()
            }
            DirectChatActionTile {
                objectName: "direct-chat-info-search"
                width: actions.tileWidth
                label: "поиск"
                glyph: 0xE151 // search
                accessibleLabel: "Поиск в чате"
                onClicked: screen.model.search()
            }
            DirectChatActionTile {
                objectName: "direct-chat-info-more"
                width: actions.tileWidth
                label: "ещё"
                glyph: 0xE0B6 // ellipsis
                accessibleLabel: "Дополнительные действия"
                hasAction: screen.model !== null && screen.model.moreEnabled
                onClicked: screen.model.showMore()
            }
        }

        Rectangle {
            id: tabs
            objectName: "direct-chat-info-tabs"
            width: parent.width
            height: 52
            radius: 12
            color: Theme.colors.mutedSurface
            activeFocusOnTab: true
            Accessible.role: Accessible.PageTabList
            Accessible.name: "Разделы контакта"
            border.width: activeFocus ? 2 : 0
            border.color: Theme.colors.accent
            Keys.onLeftPressed: screen.currentTab = Math.max(0, screen.currentTab - 1)
            Keys.onRightPressed: screen.currentTab = Math.min(2, screen.currentTab + 1)

            Row {
                anchors.fill: parent
                Repeater {
                    model: [
                        { key: "info", label: "Инфо" },
                        { key: "media", label: "Медиа" },
                        { key: "files", label: "Файлы" },
                    ]
                    delegate: AppButton {
                        id: tab
                        required property var modelData
                        required property int index
                        readonly property bool isCurrent: index === screen.currentTab
                        objectName: "direct-chat-info-tab-" + modelData.key
                        width: tabs.width / 3
                        height: tabs.height
                        focusPolicy: Qt.NoFocus
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.label
                        Accessible.selected: isCurrent
                        onClicked: screen.currentTab = index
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
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }

    ListView {
        id: pages
        objectName: "direct-chat-info-pages"
        x: 0
        y: body.y + body.height + 8
        width: screen.width
        height: Math.max(0, screen.height - y)
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 200
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: 3
        // A swipe moves the tab; a tab moves the pages (set, not bound: a swipe would break it).
        onCurrentIndexChanged: screen.currentTab = currentIndex
        reuseItems: true
        cacheBuffer: 0
        delegate: Item {
            id: page
            required property int index
            width: pages.width
            height: pages.height
            Loader {
                x: Math.round((page.width - width) / 2)
                width: Math.min(page.width, 790)
                height: page.height
                // Only the shown page takes part in the Tab order.
                enabled: page.index === screen.currentTab
                sourceComponent: page.index === 0 ? infoTab
                               : page.index === 1 ? mediaTab : filesTab
            }
        }
    }

    Component {
        id: infoTab
        DirectChatInfoTab { model: screen.model }
    }
    Component {
        id: mediaTab
        ChatAttachmentPane {
            objectName: "direct-chat-info-media-pane"
            store: screen.model ? screen.model.attachments : null
            category: "media"
        }
    }
    Component {
        id: filesTab
        ChatAttachmentPane {
            objectName: "direct-chat-info-files-pane"
            store: screen.model ? screen.model.attachments : null
            category: "files"
        }
    }
}
