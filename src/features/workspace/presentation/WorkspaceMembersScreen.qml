import QtQuick
import Quillora

// The members of the active workspace, laid out from its WorkspaceMembersModel: the navigation
// bar "Участники" with the count (and a back button outside a detail pane), the search field,
// the tab strip (arrow keys move it), on the active tab the row "Пригласить участников", and
// the body: a spinner, a message state, the member cards 8 apart with the footer, or on the
// invited tab the invites screen. The column is centred and at most 720 wide.
Rectangle {
    id: screen
    // Given by the screen's owner; a page pushed on its own asks the App for one it owns.
    property var model: null
    property bool inDetailPane: false
    // The tab to show first ("invited" opens on the invitations); empty: the first tab.
    property string startTab: ""
    signal closeRequested()
    // Set when whoever placed the screen takes it away on closeRequested (the settings page):
    // the back button then must not pop the page under it as well.
    property bool closedByOwner: false

    objectName: "workspace-members-screen"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720

    function findPane() { inDetailPane = Kit.detailPaneOf(screen) !== null }
    onParentChanged: findPane()
    Component.onCompleted: {
        findPane()
        if (!model)
            model = App.newWorkspaceMembers(screen, inDetailPane)
        if (model) {
            model.start()
            if (startTab !== "")
                model.selectTab(startTab)
        }
        search.forceActiveFocus()
    }
    // A page stack gives the focus to the page itself: the search field takes it on.
    onActiveFocusChanged: if (activeFocus) search.forceActiveFocus()
    // Outside a detail pane the screen is a page: Escape reaches the page stack, which takes
    // it off.
    function back() {
        screen.closeRequested()
        if (!screen.inDetailPane && !screen.closedByOwner && Kit.pages)
            Kit.pages.pop()
    }

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Участники"
            subtitle: screen.model ? screen.model.subtitle : ""
            alignLeading: true
            leading: screen.inDetailPane ? null : backButton
        }
        body: Item {
            Column {
                id: column
                width: Math.min(720, parent.width - 32)
                x: Math.round((parent.width - width) / 2)
                y: 58 + 12
                height: parent.height - y
                spacing: 12

                SearchField {
                    id: search
                    objectName: "workspace-members-search"
                    width: column.width
                    hint: "Поиск по имени или почте"
                    value: screen.model ? screen.model.query : ""
                    onChanged: (text) => screen.model.search(text)
                }

                WorkspaceTabStrip {
                    id: tabs
                    width: column.width
                    keys: screen.model ? screen.model.tabs : []
                    labels: screen.model ? screen.model.tabLabels : []
                    current: screen.model ? screen.model.currentTab : ""
                    onSelected: (key) => screen.model.selectTab(key)
                }

                WorkspaceActionRow {
                    id: inviteRow
                    objectName: "create-invite"
                    visible: !!screen.model && screen.model.inviteRowVisible
                    width: column.width
                    glyph: 0xE1A2
                    label: "Пригласить участников"
                    Accessible.role: Accessible.Button
                    Accessible.name: label
                    onClicked: screen.model.inviteMembers()
                }

                Item {
                    id: bodyArea
                    width: column.width
                    height: column.height - search.height - tabs.height - 24
                            - (inviteRow.visible ? inviteRow.height + 12 : 0)
                    readonly property string body: screen.model ? screen.model.body : ""

                    ProgressSpinner {
                        objectName: "workspace-members-loading"
                        anchors.centerIn: parent
                        visible: bodyArea.body === "loading"
                    }
                    InviteListMessage {
                        objectName: "workspace-members-message"
                        visible: ["error", "noResults", "empty"].indexOf(bodyArea.body) >= 0
                        width: Math.min(360, parent.width)
                        anchors.centerIn: parent
                        glyph: bodyArea.body === "error" ? 0xE08D : bodyArea.body === "noResults" ? 0xE4AD : 0xE1A4
                        title: screen.model ? screen.model.messageTitle : ""
                        text: screen.model ? screen.model.messageText : ""
                        actionLabel: bodyArea.body === "error" ? "Попробовать снова" : ""
                        actionGlyph: 0xE145
                        actionKey: "workspace-members-retry"
                        onAction: screen.model.retry()
                    }
                    AppScrollbar {
                        anchors.fill: parent
                        visible: bodyArea.body === "list"
                        ListView {
                            id: list
                            objectName: "workspace-members-list"
                            anchors.fill: parent
                            model: screen.model ? screen.model.members : null
                            spacing: 8
                            reuseItems: true
                            bottomMargin: 24
                            boundsBehavior: Flickable.StopAtBounds
                            onContentYChanged: report()
                            onContentHeightChanged: report()
                            onHeightChanged: report()
                            function report() {
                                if (screen.model && visible)
                                    screen.model.scrolled(contentHeight - height - (contentY - originY))
                            }
                            delegate: WorkspaceMemberCard {
                                id: memberCard
                                required property var model
                                // A pooled card is only culled from drawing: hidden, so screen
                                // readers do not hear a member of the other tab.
                                property bool pooled: false
                                visible: !pooled
                                ListView.onPooled: memberCard.pooled = true
                                ListView.onReused: memberCard.pooled = false
                                width: list.width
                                member: model
                                onMenuRequested: (x, y) => screen.model.openMenu(model.id, x, y)
                            }
                            footer: Item {
                                width: list.width
                                height: !!screen.model && screen.model.footer !== "" ? 56 : 0
                                ProgressSpinner {
                                    anchors.centerIn: parent
                                    visible: !!screen.model && screen.model.footer === "spinner"
                                }
                                TextButton {
                                    objectName: "workspace-members-more-retry"
                                    anchors.centerIn: parent
                                    visible: !!screen.model && screen.model.footer === "retry"
                                    label: screen.model ? screen.model.loadMoreError : ""
                                    Accessible.role: Accessible.Button
                                    Accessible.name: "Повторить загрузку участников"
                                    Accessible.description: label
                                    onClicked: screen.model.loadMore()
                                }
                            }
                        }
                    }
                    WorkspaceInvitesScreen {
                        anchors.fill: parent
                        visible: bodyArea.body === "invites"
                        model: screen.model ? screen.model.invites : null
                    }
                }
            }
        }
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "workspace-members-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            Accessible.role: Accessible.Button
            Accessible.name: "Назад"
            onClicked: screen.back()
        }
    }
}
