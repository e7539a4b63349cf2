import QtQuick
import Quillora

// The full attachments page of a chat ("Вложения"): the media and files panes as the two pages
// of a 48 px tab band ("Медиа", "Файлы") under the bar, content scrolling beneath both. Each
// pane reads its category when first shown. Left and Right switch the tabs, Escape and "Назад"
// close the page, and the page closes itself (with a viewer over it) when the chat is gone.
// `pane` is the group information pane that pushed the page: the catalogue is its store.
Rectangle {
    id: screen
    property QtObject pane: null
    property QtObject model: null
    readonly property QtObject store: model ? model.store : null
    readonly property int tab: model ? model.currentTab : 0
    // The files tab is made the first time it is shown, and kept.
    property bool filesWanted: false
    onTabChanged: if (tab === 1) filesWanted = true

    objectName: "chat-attachments-screen"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720
    Accessible.role: Accessible.Pane
    Accessible.name: "Вложения"

    Component.onCompleted: {
        if (!model && pane)
            model = App.newAttachmentsScreen(pane, screen)
        tabs.forceActiveFocus()
    }
    Component.onDestruction: if (model) model.dispose()
    onActiveFocusChanged: if (activeFocus) tabs.forceActiveFocus()
    Keys.onEscapePressed: if (model) model.back()

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Вложения"
            alignLeading: true
            leading: backButton
        }
        body: Item {
            Loader {
                anchors.fill: parent
                active: screen.store !== null
                visible: screen.tab === 0
                sourceComponent: ChatAttachmentPane {
                    store: screen.store
                    category: "media"
                    topInset: 58 + 48
                }
            }
            // The files tab is made (and reads its first page) only once it is first shown.
            Loader {
                id: files
                anchors.fill: parent
                active: screen.store !== null && screen.filesWanted
                visible: screen.tab === 1
                sourceComponent: ChatAttachmentPane {
                    store: screen.store
                    category: "files"
                    topInset: 58 + 48
                    showsInChat: true
                    onShowInChat: (messageId) => screen.model.showInChat(messageId)
                }
            }
            // The tab band at the bar's height.
            Rectangle {
                y: 58
                width: parent.width
                height: 48
                color: Theme.colors.background
                FocusScope {
                    id: tabs
                    anchors.fill: parent
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Вложения"
                    Keys.onLeftPressed: if (screen.model) screen.model.previousTab()
                    Keys.onRightPressed: if (screen.model) screen.model.nextTab()
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: parent.height
                        Repeater {
                            model: ["Медиа", "Файлы"]
                            delegate: Item {
                                id: tabItem
                                required property int index
                                required property string modelData
                                readonly property bool selected: screen.tab === index
                                objectName: "chat-attachments-tab-" + modelData
                                width: 140
                                height: 48
                                Accessible.role: Accessible.PageTab
                                Accessible.name: modelData
                                Accessible.selectable: true
                                Accessible.selected: selected
                                Accessible.onPressAction: screen.model.currentTab = index
                                AppText {
                                    anchors.centerIn: parent
                                    text: tabItem.modelData
                                    textStyle: Theme.typography.button
                                    color: tabItem.selected ? Theme.colors.textPrimary : Theme.colors.textMuted
                                }
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 56
                                    height: 3
                                    radius: 1.5
                                    visible: tabItem.selected
                                    color: tabs.activeFocus ? Theme.colors.accent : Theme.colors.textPrimary
                                }
                                TapHandler { onTapped: screen.model.currentTab = tabItem.index }
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.colors.border
                }
            }
        }
    }
    Component {
        id: backButton
        CircleButton {
            objectName: "chat-attachments-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: screen.model.back()
        }
    }
}
