import QtQuick
import Quillora

// The conversation's top bar: in the compact layout a back button and the chat's picture, then
// the title area (the title, 14 px semibold, and under it who is typing or where the chat is,
// 11 px), which opens the chat's information (a thread's title opens the thread's menu). At the
// end: the chat's gazebo action (its people, or "Подключиться к беседке"; both join the call),
// then the close button of the in-chat search ("Закрыть поиск") while the search is open, else
// a thread's follow button 8 px after it. The gazebo action and the search's close button reach
// 8 px into the bar's side inset.
AppNavBar {
    id: bar
    property ConversationViewModel conversation: null
    property bool hasBack: false
    readonly property ConversationHeaderModel model: conversation ? conversation.header : null

    objectName: "conversation-header"
    titleWidget: titleRow
    readonly property bool searchOpen: model !== null && model.searchOpen
    readonly property bool showsFollow: conversation !== null && conversation.isThread
                                        && !searchOpen
    readonly property bool showsGazebo: model !== null && model.gazeboId.length > 0
    trailing: showsGazebo || searchOpen || showsFollow ? actions : null

    Component {
        id: titleRow
        Row {
            id: row
            height: 48
            Item {
                visible: bar.hasBack
                width: visible ? 34 - 8 : 0
                height: 48
                AppButton {
                    id: back
                    objectName: "conversation-back"
                    x: -8
                    width: 34
                    height: 48
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Назад"
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: if (bar.conversation) bar.conversation.back()
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            glyph: 0xE048
                            size: 20
                            color: Theme.colors.textSecondary
                        }
                    }
                    AppTooltip {
                        message: "Назад"
                        shown: back.hovered
                    }
                    FocusRing { shown: back.activeFocus; controlRadius: 8 }
                }
            }
            Item {
                visible: bar.hasBack
                width: visible ? 34 - 7 + 3 : 0
                height: 48
                Loader {
                    x: -7
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: bar.model && bar.model.picture === "thread" ? threadMark
                                                                                 : avatar
                }
            }
            Item {
                id: titleArea
                width: row.width - x
                height: 48
                AppButton {
                    id: titleButton
                    objectName: "conversation-title-area"
                    anchors.fill: parent
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: bar.model ? bar.model.titleAreaName : ""
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: if (bar.conversation) bar.conversation.titleTapped()
                    background: Rectangle {
                        radius: 8
                        color: titleButton.pressed || titleButton.hovered
                               ? Theme.colors.hoverSurface : "transparent"
                    }
                    FocusRing { shown: titleButton.activeFocus; controlRadius: 8 }
                }
                // A thread's menu, 6 px under the title area; the title's tap opens or closes it.
                ThreadMenuPopup {
                    id: threadMenu
                    objectName: "thread-menu"
                    y: titleArea.height + 6
                    entries: bar.conversation && bar.conversation.isThread
                             ? bar.conversation.thread.menuEntries : []
                    onChosen: (choice) => bar.conversation.thread.pick(choice)
                    onClosed: titleButton.forceActiveFocus()
                    Connections {
                        target: bar.conversation
                        function onThreadMenuToggled() {
                            threadMenu.opened ? threadMenu.close() : threadMenu.open()
                        }
                    }
                }
                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Row {
                        width: parent.width
                        spacing: 6
                        AppText {
                            id: titleText
                            objectName: "conversation-title"
                            width: Math.min(implicitWidth, parent.width
                                            - (typeMark.visible ? typeMark.width + 6 : 0))
                            text: bar.model ? bar.model.title : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            lineHeight: Math.round(14 * 1.35)
                            color: Theme.colors.textPrimary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        // A group's access type; nothing (and no gap) for any other chat.
                        ChannelTypeMark {
                            id: typeMark
                            objectName: "conversation-access-mark"
                            anchors.verticalCenter: titleText.verticalCenter
                            accessType: bar.model ? bar.model.accessType : ""
                        }
                    }
                    AppText {
                        objectName: "conversation-subtitle"
                        visible: text.length > 0
                        topPadding: 1
                        width: parent.width
                        text: bar.model ? bar.model.subtitle : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        lineHeight: Math.round(11 * 1.35)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        // Typing in the strong accent, an online colleague in the accent, any
                        // other idle line in the placeholder text colour (the hint colour, not
                        // the muted one: they differ most in the dark theme).
                        color: !bar.model ? Theme.colors.textSubtle
                               : bar.model.subtitleTone === "typing" ? Theme.colors.accentText
                               : bar.model.subtitleTone === "online" ? Theme.colors.accent
                               : Theme.colors.textSubtle
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
    Component {
        id: avatar
        Avatar {
            size: 34
            seed: bar.model ? bar.model.kind : ""
            initials: bar.model ? bar.model.initials : ""
            color: bar.model ? bar.model.avatarColor : Theme.colors.accent
            presence: bar.model ? bar.model.presence : ""
            online: bar.model ? bar.model.online : false
            showOffline: bar.model ? bar.model.showOffline : false
            statusSize: 10
            statusOpacity: 1
            pictureUrl: bar.model ? bar.model.avatarUrl : ""
        }
    }
    Component {
        id: threadMark
        ThreadMark {}
    }
    Component {
        id: threadFollow
        ThreadFollowButton {
            model: bar.conversation ? bar.conversation.thread : null
        }
    }
    Component {
        id: actions
        Row {
            height: 58
            Item {
                visible: bar.showsGazebo
                width: visible ? gazebo.implicitWidth : 0
                height: parent.height
                GroupGazeboNavAction {
                    id: gazebo
                    objectName: "conversation-gazebo"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    store: bar.model ? bar.model.gazeboStore : null
                    gazeboId: bar.model ? bar.model.gazeboId : ""
                    onJoin: if (bar.conversation) bar.conversation.joinGazebo()
                }
            }
            Item {
                visible: bar.showsGazebo && bar.showsFollow
                width: visible ? 8 : 0
                height: parent.height
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: bar.searchOpen ? searchClose : bar.showsFollow ? threadFollow : null
            }
        }
    }
    Component {
        id: searchClose
        // Its square's side less the 8 px it reaches into the inset.
        Item {
            width: 40 - 8
            height: 40
            CircleButton {
                objectName: "conversation-search-close"
                size: 40
                tooltip: "Закрыть поиск"
                glyph: 0xE1B2
                iconSize: 18
                iconColor: Theme.colors.accent
                onClicked: if (bar.conversation) bar.conversation.toggleSearch()
            }
        }
    }
}
