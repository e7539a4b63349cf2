import QtQuick
import QtQuick.Templates as T
import Quillora

// The new chat screen ("Новый чат"): it creates groups. The first page holds the title field
// ("Название", a hint chosen once, at most 100 characters) and the access choice ("Публичный",
// "Приватный"); the header action reads "Создать", or "Далее" for a private group, which opens
// the member page ("Участники", "Выбрано: N") with the search ("Найти коллегу") and the people
// to invite. Below 600 px the form fills the body; from 600 it is a centred card at most 560
// wide on a raised surface. The create error shows under the form. Escape goes back.
Rectangle {
    id: screen
    property QtObject model: null
    readonly property bool compact: width < 600
    readonly property bool members: model !== null && model.page === "members"
    signal back()
    signal created(string chatId)

    objectName: "new-chat-screen"
    color: Theme.colors.background
    implicitWidth: 720
    implicitHeight: 720
    Accessible.role: Accessible.Pane
    Accessible.name: members ? "Участники" : "Новый чат"

    Component.onCompleted: {
        if (!model)
            model = App.newNewChat(screen)
        Qt.callLater(screen.start)
    }
    Component.onDestruction: if (model) model.dispose()
    function start() {
        if (model)
            model.shown()
        titleField.focusEditor()
    }
    Connections {
        target: screen.model
        function onCreated(chatId) { screen.created(chatId) }
        function onClosed() { screen.back() }
    }
    Keys.onEscapePressed: if (model) model.back()
    onMembersChanged: {
        if (members)
            search.input.forceActiveFocus()
        else
            titleField.focusEditor()
    }
    function act() {
        if (!model)
            return
        if (members ? model.membersActionEnabled : model.actionEnabled)
            model.act()
    }

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: screen.members ? "Участники" : "Новый чат"
            subtitle: screen.members && screen.model ? screen.model.membersSubtitle : ""
            alignLeading: true
            // The pill is wider than the bar's square action slot.
            alignTrailing: false
            leading: backButton
            trailing: actionButton
        }
        body: Item {
            id: body
            Rectangle {
                id: card
                objectName: "new-chat-form"
                readonly property real cardTop: 58 + (screen.compact ? 0 : 24)
                width: screen.compact ? body.width : Math.min(560, body.width - 48)
                x: Math.round((body.width - width) / 2)
                y: cardTop
                height: screen.members ? body.height - cardTop - (screen.compact ? 0 : 24)
                                       : Math.min(body.height - cardTop, form.implicitHeight + 32
                                                  + (errorLine.visible ? errorLine.height + 8 : 0))
                radius: screen.compact ? 0 : 16
                color: screen.compact ? Theme.colors.background : Theme.colors.cardSurface
                border.width: screen.compact ? 0 : 1
                border.color: Theme.colors.border

                // --- the member page: the search and the people
                SearchField {
                    id: search
                    objectName: "new-chat-search"
                    visible: screen.members
                    readonly property real gap: screen.compact ? 12 : 16
                    x: gap
                    y: gap
                    width: card.width - 2 * gap
                    hint: "Найти коллегу"
                    value: screen.model ? screen.model.query : ""
                    onChanged: (text) => { if (screen.model) screen.model.setQuery(text) }
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Найти коллегу"
                }
                Item {
                    id: peopleArea
                    visible: screen.members
                    y: search.y + search.height + search.gap
                    width: card.width
                    height: card.height - y - (errorLine.visible ? errorLine.height + 16 : 0)
                    AppText {
                        objectName: "new-chat-people-notice"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 32)
                        visible: screen.model !== null && screen.model.peopleNotice.length > 0
                        text: screen.model ? screen.model.peopleNotice : ""
                        textFormat: Text.PlainText
                        textStyle: Theme.typography.secondary
                        color: Theme.colors.textSecondary
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    ListView {
                        id: people
                        objectName: "new-chat-people-list"
                        anchors.fill: parent
                        clip: true
                        visible: count > 0
                        activeFocusOnTab: true
                        keyNavigationEnabled: true
                        reuseItems: true
                        model: screen.members && screen.model ? screen.model.people : null
                        Accessible.role: Accessible.List
                        Accessible.name: "Сотрудники"
                        delegate: Item {
                            id: person
                            required property int index
                            required property string userId
                            required property var user
                            required property bool selected
                            required property bool own
                            required property string name
                            width: people.width
                            height: contact.implicitHeight
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: name
                            Accessible.checkable: true
                            Accessible.checked: selected
                            Accessible.onToggleAction: toggle()
                            Accessible.onPressAction: toggle()
                            function toggle() {
                                if (!own && screen.model)
                                    screen.model.toggle(userId)
                            }
                            WorkspaceContactCard {
                                id: contact
                                width: parent.width - 60
                                x: 8
                                user: person.user
                                compact: true
                                selected: person.selected
                                hasTap: !person.own
                                focusPolicy: Qt.NoFocus
                                onTapped: person.toggle()
                            }
                            Rectangle {
                                objectName: "new-chat-check-" + person.userId
                                anchors.right: parent.right
                                anchors.rightMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                radius: 5
                                opacity: person.own ? 0.45 : 1
                                color: person.selected ? Theme.colors.accent : "transparent"
                                border.width: person.selected ? 0 : 2
                                border.color: Theme.colors.textMuted
                                Icon {
                                    anchors.centerIn: parent
                                    visible: person.selected
                                    glyph: 0xE06C // check
                                    size: 14
                                    color: Theme.colors.onAccent
                                }
                                TapHandler { enabled: !person.own; onTapped: person.toggle() }
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.leftMargin: 4
                                anchors.rightMargin: 4
                                color: "transparent"
                                radius: 12
                                border.width: person.ListView.isCurrentItem && people.activeFocus ? 2 : 0
                                border.color: Theme.colors.accent
                            }
                        }
                        Keys.onSpacePressed: if (currentItem) currentItem.toggle()
                        Keys.onReturnPressed: screen.act()
                        Keys.onEnterPressed: screen.act()
                    }
                }

                // --- the form: title and type (first page), then the error line
                Column {
                    id: form
                    x: 16
                    y: 16
                    visible: !screen.members
                    width: card.width - 32
                    spacing: 0
                    Column {
                        visible: !screen.members
                        width: parent.width
                        spacing: 0
                        TextFormFieldControl {
                            id: titleField
                            fieldKey: "new-chat-title"
                            width: parent.width
                            label: "Название"
                            hint: screen.model ? screen.model.titleHint : ""
                            maxLength: 100
                            onChanged: (text) => { if (screen.model) screen.model.title = text }
                            onFieldSubmitted: screen.act()
                        }
                        Item { width: 1; height: 16 }
                        AppText {
                            text: "Тип"
                            textStyle: Theme.typography.secondary
                            color: Theme.colors.textSecondary
                        }
                        Item { width: 1; height: 8 }
                        SelectableCard {
                            objectName: "new-chat-public"
                            width: parent.width
                            glyph: GroupMarks.accessGlyph("public")
                            title: "Публичный"
                            subtitle: "Видят все сотрудники"
                            selected: screen.model !== null && screen.model.accessType === "public"
                            onClicked: screen.model.accessType = "public"
                            Keys.onSpacePressed: clicked()
                            // Enter runs the header action (the card's own Enter picks it).
                            Keys.onReturnPressed: screen.act()
                            Keys.onEnterPressed: screen.act()
                        }
                        Item { width: 1; height: 8 }
                        SelectableCard {
                            objectName: "new-chat-private"
                            width: parent.width
                            glyph: GroupMarks.accessGlyph("private")
                            title: "Приватный"
                            subtitle: "Только приглашённые"
                            selected: screen.model !== null && screen.model.accessType === "private"
                            onClicked: screen.model.accessType = "private"
                            Keys.onSpacePressed: clicked()
                            Keys.onReturnPressed: screen.act()
                            Keys.onEnterPressed: screen.act()
                        }
                    }
                }
                AppText {
                    id: errorLine
                    objectName: "new-chat-error"
                    visible: screen.model !== null && screen.model.errorText.length > 0
                    x: 16
                    y: screen.members ? card.height - height - 8 : form.y + form.implicitHeight + 8
                    width: card.width - 32
                    text: screen.model ? screen.model.errorText : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    textStyle: Theme.typography.secondary
                    color: Theme.colors.danger
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }
    }
    Component {
        id: backButton
        CircleButton {
            objectName: "new-chat-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: screen.model.back()
        }
    }
    Component {
        id: actionButton
        NewChatHeaderAction {
            objectName: "new-chat-action"
            label: screen.members ? "Создать" : (screen.model ? screen.model.submitLabel : "Создать")
            busy: screen.model !== null && screen.model.creating
            actionEnabled: screen.model !== null
                           && (screen.members ? screen.model.membersActionEnabled : screen.model.actionEnabled)
            onClicked: screen.act()
        }
    }
}
