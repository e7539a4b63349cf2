import QtQuick
import Quillora

// The settings overview, laid out from its SettingsPaneViewModel: the profile header (the
// account menu, the avatar that opens the profile, the name, job title and e-mail) and the
// list of the workspace and the sections. In the compact layout "Оформление" slides in over it
// as a swipe-back page (Escape, its back button or a swipe takes it away); every other section
// is pushed as a page by the model.
Rectangle {
    id: pane
    property HomeViewModel home: null
    property var model: App.newSettingsPane(home, pane)

    objectName: "settings-overview-page"
    color: Theme.colors.settingsBackground
    implicitWidth: 360
    implicitHeight: 720

    readonly property var sections: [
        { key: "settings-profile", section: "profile", title: "Профиль", glyph: 0xE468 },
        { key: "settings-password", section: "password", title: "Пароль", glyph: 0xE10B },
        { key: "notifications-menu-item", section: "notifications", title: "Уведомления", glyph: 0xE059 },
        { key: "appearance-menu-item", section: "appearance", title: "Оформление", glyph: 0xE1DD }
    ]

    // The item that opened the compact layout's appearance page, which gets the keyboard focus
    // back when the page goes.
    property Item appearanceItem: null

    Item {
        id: overview
        anchors.fill: parent
        // Under the compact layout's appearance page at rest the overview is out of sight, and
        // out of the screen reader's and the Tab key's reach.
        visible: appearancePage.item === null || !appearancePage.item.covers

        ProfileHeaderBackground {
            id: header
            objectName: "profile-header"
            width: parent.width
            height: 244
            AccountMenuButton {
                x: parent.width - width - 12
                y: 12
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40
                width: parent.width - 48
                spacing: 4
                AppButton {
                    id: avatarButton
                    objectName: "settings-avatar-edit"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 80
                    height: 80
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Изменить фото профиля"
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: if (pane.model) pane.model.open("profile")
                    AppTooltip { message: "Изменить фото профиля"; shown: avatarButton.hovered }
                    contentItem: Item {
                        objectName: "profile-avatar"
                        Loader {
                            sourceComponent: pane.model && pane.model.avatarUrl.length > 0 ? picture : initials
                        }
                        Component {
                            id: picture
                            AuthenticatedAvatar {
                                avatarUrl: pane.model.avatarUrl
                                name: pane.model.avatarTitle
                                size: 80
                                color: "#4F7BD9"
                                Accessible.ignored: true
                            }
                        }
                        Component {
                            id: initials
                            Avatar {
                                initials: pane.model ? pane.model.initials : "?"
                                color: "#4F7BD9"
                                size: 80
                                surface: Theme.profileHeader.base
                                Accessible.ignored: true
                            }
                        }
                        Rectangle {
                            objectName: "settings-avatar-edit-badge"
                            x: 80 - width + 2
                            y: 80 - height + 2
                            width: 26
                            height: 26
                            radius: 13
                            color: Theme.colors.accent
                            border.color: Theme.profileHeader.base
                            border.width: 2
                            Icon {
                                anchors.centerIn: parent
                                glyph: 0xE064 // pencil
                                size: 13
                                color: Theme.colors.onAccent
                            }
                        }
                        FocusRing { shown: avatarButton.visualFocus; controlRadius: 40 }
                    }
                }
                Item { width: 1; height: 8 }
                AppText {
                    objectName: "profile-name"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: pane.model ? pane.model.name : "Аккаунт Quillora"
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.colors.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AppText {
                    objectName: "profile-job-title"
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: pane.model ? pane.model.jobTitle : ""
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodyMedium
                    color: Theme.colors.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AppText {
                    objectName: "profile-email"
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: pane.model ? pane.model.email : ""
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodyMedium
                    color: Theme.colors.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        AppScrollbar {
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            Flickable {
                objectName: "settings-menu-list"
                anchors.fill: parent
                contentWidth: width
                contentHeight: items.height + 24
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: items
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 4
                    WorkspaceMenuItem {
                        width: parent.width
                        visible: pane.model !== null && pane.model.hasWorkspace
                        initial: pane.model ? pane.model.workspaceInitial : "Q"
                        name: pane.model ? pane.model.workspaceName : ""
                        role: pane.model ? pane.model.workspaceRole : ""
                        onClicked: pane.model.openWorkspaces()
                    }
                    Item { width: 1; height: 8; visible: pane.model !== null && pane.model.hasWorkspace }
                    Repeater {
                        model: pane.sections
                        delegate: SettingsMenuItem {
                            required property var modelData
                            objectName: modelData.key
                            width: items.width
                            glyph: modelData.glyph
                            title: modelData.title
                            selected: pane.model !== null && pane.model.selectedSection === modelData.section
                            onClicked: pane.model.open(modelData.section)
                            Component.onCompleted: if (modelData.section === "appearance") pane.appearanceItem = this
                        }
                    }
                    SettingsMenuItem {
                        objectName: "settings-check-updates"
                        width: parent.width
                        visible: pane.model !== null && pane.model.showsUpdates
                        glyph: 0xE145
                        title: "Проверить обновления"
                        onClicked: pane.model.checkForUpdates()
                    }
                    SettingsMenuItem {
                        objectName: "settings-workspace-members"
                        width: parent.width
                        visible: pane.model !== null && pane.model.showsMembers
                        glyph: 0xE1A4
                        title: "Участники"
                        selected: pane.model !== null && pane.model.selectedSection === "members"
                        onClicked: pane.model.open("members")
                    }
                }
            }
        }
    }

    // The compact layout's appearance page over the overview.
    SwipeBackController { id: appearanceSwipe }
    Loader {
        id: appearancePage
        anchors.fill: parent
        active: pane.model !== null && pane.model.appearanceOpen
        onActiveChanged: if (!active && pane.appearanceItem) pane.appearanceItem.forceActiveFocus()
        sourceComponent: SwipeBack {
            objectName: "appearance-page-swipe"
            controller: appearanceSwipe
            onBack: pane.model.closeAppearance()
            AppearancePage {
                anchors.fill: parent
                focus: true
                backButton: true
                onBack: appearanceSwipe.close()
                // The keys go to the page (Escape goes back), not to the item under it.
                Component.onCompleted: forceActiveFocus()
            }
        }
    }
}
