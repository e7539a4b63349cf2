import QtQuick
import Quillora

// The open chat: its conversation view (header, timeline, composer slot) over the pane's
// model. The pane's model (`chat`) is made for this pane alone and goes with it; the home keeps
// the chat's scroll position across showings.
FocusScope {
    id: root
    property HomeViewModel home: null
    property string chatId: ""
    property bool background: false
    // Shows the back button; `back` is answered by the owner.
    property bool hasBack: false
    // Made once, for this pane's chat; it goes with the pane.
    property OpenChatViewModel chat: null
    signal back()

    Component.onCompleted: {
        if (home && chatId !== "")
            chat = home.newOpenChat(chatId, root, background)
        if (chat)
            chat.useBack(hasBack)
    }
    onHasBackChanged: if (chat) chat.useBack(hasBack)

    Connections {
        target: root.chat
        function onBackRequested() { root.back() }
    }

    objectName: (background ? "background-" : "open-chat-") + chatId

    PatternBackground {
        anchors.fill: parent
        visible: !view.visible
    }
    ConversationView {
        id: view
        anchors.fill: parent
        visible: root.chat !== null && root.chat.conversation !== null
        conversation: root.chat ? root.chat.conversation : null
        hasBack: root.hasBack
        scrollMemory: root.background ? null : root.home
        focus: true
    }
}
