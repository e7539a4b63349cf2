import QtQuick
import QtQuick.Templates as T
import Quillora

// The forward dialog (at most 420 x 560): the quoted message (three lines, 3 px accent bar),
// "Поиск чата" (focused), the chats (30 px initials avatars, the chosen one checked) or "Ничего
// не найдено", a divider, the modes the store offers with their hints, the store's error, then
// "Отмена" and "Переслать" (a spinner while sending). Closes with true after a send, false on
// "Отмена"; Escape dismisses. Tab goes search → chats → modes → "Отмена" → "Переслать"; the
// arrows move in the list and Space or Enter chooses.
AppModal {
    id: dialog
    property ForwardDialogModel model: null
    title: model ? model.title : ""
    // Within the window (the frame sizes itself after the dialog, never the other way).
    maxWidth: Math.min(420, (Window.window ? Window.window.width : 452) - 32)
    maxHeight: Math.min(560, (Window.window ? Window.window.height : 592) - 32)
    objectName: "forward-dialog"
    bodyHeight: 560

    Connections {
        target: dialog.model
        function onCloseWith(forwarded) { dialog.finished(forwarded) }
    }

    Column {
        id: body
        width: parent ? parent.width : 380
        spacing: 10

        Item {
            id: quoteBox
            objectName: "forward-dialog-quote"
            width: body.width
            height: quoteText.height + 12
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.colors.mutedSurface
            }
            Rectangle {
                width: 3
                height: parent.height
                radius: 1.5
                color: Theme.colors.accent
            }
            AppText {
                id: quoteText
                x: 12
                y: 6
                width: parent.width - 20
                text: dialog.model ? dialog.model.quote : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        SearchField {
            id: search
            objectName: "forward-dialog-search"
            width: body.width
            hint: "Поиск чата"
            autofocus: true
            onChanged: (text) => { if (dialog.model) dialog.model.search = text }
            tabTarget: chats.count > 0 ? chats : (modes.count > 0 ? modes.itemAt(0) : cancel)
        }

        Item {
            width: body.width
            height: Math.max(80, (body.parent ? body.parent.height : 400) - quoteBox.height
                                 - search.height - rest.height - 3 * body.spacing)
            ListView {
                id: chats
                objectName: "forward-dialog-chats"
                anchors.fill: parent
                visible: count > 0
                clip: true
                reuseItems: true
                model: dialog.model ? dialog.model.chats : []
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                Accessible.role: Accessible.List
                Accessible.name: "Чаты"
                KeyNavigation.tab: modes.count > 0 ? modes.itemAt(0) : cancel
                Keys.onSpacePressed: if (currentItem) currentItem.choose()
                Keys.onReturnPressed: if (currentItem) currentItem.choose()
                Keys.onEnterPressed: if (currentItem) currentItem.choose()
                delegate: T.ItemDelegate {
                    id: chatRow
                    required property var modelData
                    required property int index
                    function choose() { if (dialog.model) dialog.model.choose(modelData.id) }
                    objectName: "forward-chat-" + modelData.id
                    width: ListView.view ? ListView.view.width : 0
                    height: 44
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.title
                    Accessible.selected: modelData.chosen === true
                    // The template's own press action emits no click: a screen reader's press
                    // picks the chat as a click does.
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: { chats.currentIndex = index; choose() }
                    background: Rectangle {
                        radius: 10
                        color: chatRow.modelData.chosen ? Theme.colors.selectedSurface
                             : (chatRow.hovered || (chats.activeFocus && chats.currentIndex === chatRow.index))
                               ? Theme.colors.hoverSurface : "transparent"
                    }
                    contentItem: Item {
                        AvatarInitials {
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            size: 30
                            initials: chatRow.modelData.initials
                            color: chatRow.modelData.color
                        }
                        AppText {
                            x: 8 + 30 + 10
                            width: parent.width - x - 36
                            anchors.verticalCenter: parent.verticalCenter
                            text: chatRow.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.colors.textPrimary
                        }
                        Icon {
                            visible: chatRow.modelData.chosen === true
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: 0xE06C
                            size: 16
                            color: Theme.colors.accent
                        }
                    }
                }
            }
            AppText {
                objectName: "forward-dialog-nothing"
                visible: dialog.model !== null && dialog.model.nothingFound
                anchors.centerIn: parent
                text: "Ничего не найдено"
                font.pixelSize: 13
                color: Theme.colors.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Column {
            id: rest
            width: body.width
            spacing: 8
            Rectangle {
                width: body.width
                height: 1
                color: Theme.styles.dividerColor
            }
            Repeater {
                id: modes
                model: dialog.model ? dialog.model.modes : []
                // The radio template, so screen readers hear a radio button (Qt 6.4 puts back a
                // plain button's role over one set in QML); the store decides which is checked.
                delegate: T.RadioButton {
                    id: modeRow
                    required property var modelData
                    required property int index
                    objectName: "forward-mode-" + modelData.name
                    width: body.width
                    height: 36
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    checkable: false
                    autoExclusive: false
                    checked: modelData.chosen === true
                    Accessible.name: modelData.label
                    Accessible.description: modelData.hint
                    // The template's own press and toggle actions emit no click: a screen
                    // reader's press or toggle chooses the mode as a click does.
                    Accessible.onPressAction: if (enabled) clicked()
                    Accessible.onToggleAction: if (enabled) clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Keys.onDownPressed: if (index + 1 < modes.count) modes.itemAt(index + 1).forceActiveFocus()
                    Keys.onUpPressed: if (index > 0) modes.itemAt(index - 1).forceActiveFocus()
                    onClicked: if (dialog.model) dialog.model.chooseMode(modelData.name)
                    background: Rectangle {
                        radius: 8
                        color: modeRow.hovered || modeRow.visualFocus ? Theme.colors.hoverSurface : "transparent"
                    }
                    contentItem: Row {
                        leftPadding: 4
                        spacing: 10
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: modeRow.modelData.chosen ? 0xE226 : 0xE076
                            size: 18
                            color: modeRow.modelData.chosen ? Theme.colors.accent : Theme.colors.textMuted
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            AppText {
                                text: modeRow.modelData.label
                                font.pixelSize: 12
                                color: Theme.colors.textPrimary
                            }
                            AppText {
                                text: modeRow.modelData.hint
                                font.pixelSize: 11
                                color: Theme.colors.textMuted
                            }
                        }
                    }
                    FocusRing { shown: modeRow.activeFocus; controlRadius: 8 }
                }
            }
            AppText {
                objectName: "forward-dialog-error"
                visible: text.length > 0
                width: body.width
                text: dialog.model ? dialog.model.error : ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                wrapMode: Text.Wrap
                color: Theme.colors.danger
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                TextButton {
                    id: cancel
                    objectName: "forward-dialog-cancel"
                    label: "Отмена"
                    hasAction: dialog.model !== null && !dialog.model.sending
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: dialog.finished(false)
                    KeyNavigation.tab: send
                }
                FlatButton {
                    id: send
                    objectName: "forward-dialog-send"
                    label: "Переслать"
                    implicitWidth: 140
                    hasAction: dialog.model !== null && dialog.model.canSend
                    busy: dialog.model !== null && dialog.model.sending
                    onClicked: dialog.model.send()
                }
            }
        }
    }
}
