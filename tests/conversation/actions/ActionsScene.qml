import QtQuick
import Quillora

// The open-chat pane with an overlay layer of its own over it, as the window draws them: what
// the test asks the `host` to show (a menu, a sheet, a dialog) appears above the conversation.
Item {
    id: scene
    property HomeViewModel home: null
    property string chatId: ""
    property bool hasBack: false
    property QtObject host: null
    readonly property var chat: pane.chat
    width: 1280
    height: 720

    OpenChatPane {
        id: pane
        anchors.fill: parent
        home: scene.home
        chatId: scene.chatId
        hasBack: scene.hasBack
    }
    OverlayLayer {
        host: scene.host
        animated: false
    }
}
