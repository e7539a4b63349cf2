import QtQuick
import QtQuick.Window
import Quillora

// The signed-in home at "/home" ("home-shell-scaffold" on the page background). The home's
// model decides everything shown; this page only lays it out.
//
// Wide (600 px and more): the rail, the resizable sidebar with the section's list (none in the
// bots section) and the detail pane. Compact (below 600): the section's list with the floating
// bottom bar; a chosen chat, contact or pane slides over it as a page ("compact-" + chat id, or
// "compact-root") that a drag to the right, Escape or the mouse's back button takes away, with
// the list (or, under an information page, the conversation) beneath it.
//
// The panes are named by address (LazyPane): their documents are compiled when one is first
// shown, not with this page, which a returning start shows at once.
Rectangle {
    id: page
    property string title: ""
    property HomeViewModel home: App.newHome(page)
    property var chatRows: App.chatList

    objectName: "home-shell-scaffold"
    color: Theme.colors.background
    readonly property string openChatDocument: "features/home/presentation/OpenChatPane.qml"

    Binding {
        target: page.home
        property: "windowWidth"
        value: page.width > 0 ? page.width : page.Window.width
        when: page.home !== null
    }

    // The desktop's system back: leaves an open compact page; the home itself stays.
    Shortcut {
        sequences: ["Escape", "Back"]
        enabled: page.visible && page.home !== null && page.home.pageOpen
        onActivated: page.home.systemBack()
    }
    // The mouse's back button anywhere over the home, unless something under it takes it.
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: page.home !== null && page.home.pageOpen
        onTapped: page.home.systemBack()
    }

    Loader {
        id: layout
        anchors.fill: parent
        sourceComponent: page.home === null ? null : page.home.compact ? compactLayout : wideLayout
    }

    // The mini call overlay, over everything but the wide calls section.
    Loader {
        anchors.fill: parent
        anchors.topMargin: page.home && page.home.miniCallShown ? page.home.miniCallTop(0) : 0
        anchors.bottomMargin: page.home ? page.home.miniCallBottom : 0
        active: page.home !== null && page.home.miniCallShown
        source: "qrc:/Quillora/features/gazebos/presentation/call/GazeboMiniCallOverlay.qml"
        onLoaded: item.model = App.newMiniCall(item, page.home)
    }

    // --- the section's list ----------------------------------------------------------------

    // One pane model per shown list, owned by the pane and ended with it.
    Component {
        id: chatList
        ChatListPane {
            id: chatsPane
            model: page.home.newChatListPane(chatsPane, false)
        }
    }
    Component {
        id: threadList
        ChatListPane {
            id: threadsPane
            model: page.home.newChatListPane(threadsPane, true)
        }
    }
    // The gazebos: beside the call pane in the wide layout (a click switches the pane's gazebo,
    // whose row is highlighted), else the compact calls section (a click joins).
    Component {
        id: gazeboList
        LazyPane {
            id: gazebos
            readonly property bool besideCall: !page.home.compact
            document: "features/gazebos/screens/GazebosScreen.qml"
            onLoaded: item.model = App.newGazebosScreen(page.home, item, besideCall)
            Binding {
                target: gazebos.item ? gazebos.item.model : null
                property: "selectedGazeboId"
                value: page.home.desktopGazeboId
                when: gazebos.item !== null && gazebos.item.model !== null && gazebos.besideCall
            }
        }
    }
    Component {
        id: settingsPane
        LazyPane {
            document: "features/settings/presentation/SettingsPane.qml"
            initial: ({home: page.home})
        }
    }
    function sectionList(section) {
        return section === "calls" ? gazeboList : section === "settings" ? settingsPane
             : section === "threads" ? threadList : chatList
    }

    // --- wide --------------------------------------------------------------------------------

    Component {
        id: wideLayout
        Item {
            AppRail {
                id: rail
                height: parent.height
                section: page.home.section
                showBots: page.home.showBots
                chatsUnread: page.home.chatsUnread
                chatsMentions: page.home.chatsMentions
                threadsUnread: page.home.threadsUnread
                threadsMentions: page.home.threadsMentions
                onSectionSelected: (section) => page.home.selectSection(section)
                onSettingsSelected: page.home.selectSection("settings")
            }
            ResizableSidebar {
                id: sidebar
                visible: page.home.section !== "bots"
                x: rail.width
                height: parent.height
                sidebarWidth: page.home.shownSidebarWidth
                maximumWidth: page.home.sidebarMaximum
                onResized: (width) => page.home.sidebarWidth = width
                Loader {
                    anchors.fill: parent
                    sourceComponent: page.sectionList(page.home.section)
                }
            }
            DetailPane {
                objectName: "home-detail-pane"
                x: sidebar.visible ? sidebar.x + sidebar.width : rail.width
                width: parent.width - x
                height: parent.height
                Loader {
                    anchors.fill: parent
                    sourceComponent: page.wideDetail(page.home.section, page.home.widePane,
                                                     page.home.desktopShowsCall)
                }
            }
        }
    }
    function wideDetail(section, pane, showsCall) {
        if (section === "bots")
            return botsPane
        if (section === "calls")
            return showsCall ? callScreen : emptyGazeboPane
        if (section === "settings")
            return settingsDetail
        switch (pane) {
        case "openingDirect": return openingDirect
        case "bots": return botsPane
        case "archive": return archiveScreen
        case "directInfo": return directInfo
        case "newChat": return newChatScreen
        case "conversation": return wideConversation
        case "groupInfo": return groupInfo
        }
        return emptyPane
    }
    Component { id: emptyPane; EmptyPane {} }
    Component { id: emptyGazeboPane; EmptyGazeboPane {} }
    Component {
        id: callScreen
        LazyPane { document: "features/gazebos/presentation/call/GazeboCallPane.qml" }
    }
    Component {
        id: settingsDetail
        LazyPane {
            id: detail
            document: "features/settings/presentation/SettingsDetail.qml"
            initial: ({section: page.home.settingsSection})
            Binding {
                target: detail.item
                property: "section"
                value: page.home.settingsSection
                when: detail.item !== null
            }
            // A changed password closes its section in the detail pane too.
            Connections {
                target: detail.item
                ignoreUnknownSignals: true
                function onCloseRequested() { page.home.closeSettingsSection() }
            }
        }
    }
    Component {
        id: botsPane
        LazyPane { document: "features/bots/presentation/BotsPane.qml" }
    }
    Component {
        id: openingDirect
        OpeningDirectPane { title: page.home.openingContactTitle }
    }
    Component {
        id: archiveScreen
        LazyPane {
            id: archive
            document: "features/chats/presentation/ArchiveScreen.qml"
            initial: ({home: page.home, focus: true})
            focus: true
            Connections {
                target: archive.item
                function onClosed() {
                    page.home.compact ? page.home.animateCompactBack() : page.home.closePane()
                }
            }
        }
    }
    // The new chat screen: a created group is selected in the conversation pane.
    Component {
        id: newChatScreen
        LazyPane {
            id: newChat
            document: "features/chats/presentation/NewChatScreen.qml"
            initial: ({focus: true})
            focus: true
            Connections {
                target: newChat.item
                function onBack() {
                    page.home.compact ? page.home.animateCompactBack() : page.home.closePane()
                }
                function onCreated(chatId) { page.home.chatCreated(chatId) }
            }
        }
    }
    // The information panes: one model per chat ("info-" / "direct-info-" and the chat id), made
    // over the home and ended with the pane; its close goes back the way the layout needs.
    Component {
        id: groupInfo
        KeyedLoader {
            key: page.home.selectedChatId
            component: Item {
                id: groupPane
                property QtObject model: null
                objectName: "info-" + page.home.selectedChatId
                Component.onCompleted: {
                    model = App.newInfoPane(page.home, page.home.selectedChatId, groupPane)
                    groupScreen.make({focus: true})
                    groupScreen.item.model = App.newGroupInfo(model, groupPane)
                }
                LazyPane {
                    id: groupScreen
                    anchors.fill: parent
                    focus: true
                    makeAtOnce: false
                    document: "features/chats/presentation/GroupInfoScreen.qml"
                }
            }
        }
    }
    // The direct chat's information: the screen over the pane's model; its back closes the pane
    // the way the layout needs (the pane's own close).
    Component {
        id: directInfo
        KeyedLoader {
            key: page.home.selectedChatId
            component: Item {
                id: directPane
                property QtObject model: null
                objectName: "direct-info-" + page.home.selectedChatId
                Component.onCompleted: {
                    model = App.newInfoPane(page.home, page.home.selectedChatId, directPane)
                    directScreen.make({focus: true})
                    directScreen.item.model = App.newDirectChatInfo(model, directPane)
                }
                LazyPane {
                    id: directScreen
                    anchors.fill: parent
                    focus: true
                    makeAtOnce: false
                    document: "features/home/presentation/DirectChatInfoScreen.qml"
                }
            }
        }
    }
    Component {
        id: wideConversation
        KeyedLoader {
            key: page.home.selectedChatId
            component: LazyPane {
                document: page.openChatDocument
                initial: ({home: page.home, chatId: page.home.selectedChatId})
            }
        }
    }

    // --- compact -----------------------------------------------------------------------------

    Component {
        id: compactLayout
        Item {
            id: compact
            // Without a page: the section's list.
            Loader {
                anchors.fill: parent
                active: !page.home.pageOpen
                sourceComponent: page.sectionList(page.home.section)
            }
            KeyedLoader {
                anchors.fill: parent
                key: page.home.pageOpen ? page.home.compactPageKey : ""
                component: SwipeBack {
                    objectName: page.home.compactPageKey
                    controller: page.home.swipeController
                    onBack: page.home.closeCompactPage()
                    background: Loader {
                        width: compact.width
                        height: compact.height
                        sourceComponent: page.home.compactBackground === "conversation"
                                         ? backgroundConversation : rootBackground
                    }
                    Loader {
                        anchors.fill: parent
                        sourceComponent: page.compactBody(page.home.compactBody)
                    }
                }
            }
            // Only while no page is open: a page takes the whole height.
            Loader {
                anchors.bottom: parent.bottom
                width: parent.width
                active: page.home.bottomBarShown
                sourceComponent: AppBottomBar {
                    section: page.home.section
                    onSectionSelected: (section) => page.home.selectSection(section)
                }
            }
        }
    }
    function compactBody(body) {
        switch (body) {
        case "newChat": return newChatScreen
        case "archive": return archiveScreen
        case "bots": return botsPane
        case "openingDirect": return openingDirect
        case "settingsPane": return settingsPane
        case "sectionList": return sectionList(page.home.section)
        case "directInfo": return directInfo
        case "groupInfo": return groupInfo
        }
        return compactConversation
    }
    Component {
        id: compactConversation
        KeyedLoader {
            key: page.home.selectedChatId
            component: LazyPane {
                id: conversation
                document: page.openChatDocument
                initial: ({home: page.home, chatId: page.home.selectedChatId, hasBack: true})
                Connections {
                    target: conversation.item
                    function onBack() {
                        // A thread opened from its group goes back to the group.
                        const chat = conversation.item.chat
                        if (page.home.section !== "threads" && chat && chat.hasParent)
                            chat.openParent()
                        else
                            page.home.animateCompactBack()
                    }
                }
            }
        }
    }
    // Under an information page: the same chat's conversation, a second pane over its text.
    Component {
        id: backgroundConversation
        KeyedLoader {
            key: page.home.selectedChatId
            component: LazyPane {
                document: page.openChatDocument
                initial: ({home: page.home, chatId: page.home.selectedChatId, background: true})
            }
        }
    }
    // Under any other page: the root list with the bottom bar over its bottom edge, as it looks
    // without a page.
    Component {
        id: rootBackground
        Item {
            Loader {
                anchors.fill: parent
                sourceComponent: page.sectionList(page.home.section)
            }
            AppBottomBar {
                objectName: "compact-root-bottom-bar"
                anchors.bottom: parent.bottom
                width: parent.width
                section: page.home.section
                enabled: false
                Accessible.ignored: true
            }
        }
    }
}
