import QtQuick
import Quillora

// The open chat until the conversation view takes its place: the navigation bar with the chat's
// title (a back button when the pane has a way back, the information action), over the
// timeline's message texts drawn as plain text, newest at the bottom, on the dotted pattern.
// The pane's model (`chat`) is made for this pane alone and goes with it.
Item {
    id: root
    property HomeViewModel home: null
    property string chatId: ""
    property bool background: false
    // Shows the back button; `back` is answered by the owner.
    property bool hasBack: false
    // Made once, for this pane's chat; it goes with the pane.
    property OpenChatViewModel chat: null
    signal back()

    Component.onCompleted: if (home && chatId !== "") chat = home.newOpenChat(chatId, root, background)

    objectName: (background ? "background-" : "open-chat-") + chatId

    PatternBackground {
        anchors.fill: parent
    }

    ListView {
        id: timeline
        objectName: "open-chat-timeline"
        anchors.fill: parent
        anchors.topMargin: bar.height
        clip: true
        verticalLayoutDirection: ListView.BottomToTop
        model: root.chat ? root.chat.messages : null
        reuseItems: true
        spacing: 6
        Accessible.role: Accessible.List
        Accessible.name: "Сообщения"
        activeFocusOnTab: true
        delegate: Item {
            id: message
            required property string text
            required property var senderName
            required property bool mine
            width: ListView.view.width
            height: bubble.height + 4
            Accessible.role: Accessible.ListItem
            Accessible.name: (mine || !senderName ? "" : senderName + ": ") + text

            Rectangle {
                id: bubble
                x: message.mine ? parent.width - width - 16 : 16
                width: Math.min(body.implicitWidth, parent.width * 0.7) + 24
                height: body.height + 16
                radius: 14
                color: message.mine ? Theme.colors.bubbleOutgoing : Theme.colors.bubbleIncoming
                AppText {
                    id: body
                    x: 12
                    y: 8
                    width: Math.min(implicitWidth, message.width * 0.7)
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: message.text
                    textStyle: Theme.typography.bodyMedium
                    color: message.mine ? Theme.colors.onAccent : Theme.colors.bubbleIncomingText
                }
            }
        }
    }

    AppNavBar {
        id: bar
        objectName: "open-chat-nav"
        anchors.left: parent.left
        anchors.right: parent.right
        title: root.chat ? root.chat.title : ""
        alignLeading: true
        leading: root.hasBack ? backButton : null
        alignTrailing: true
        trailing: infoButton
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "open-chat-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: root.back()
        }
    }
    Component {
        id: infoButton
        AppIconAction {
            objectName: "open-chat-info"
            glyph: 0xE0F9
            iconSize: 20
            tooltip: "Информация о чате"
            onClicked: if (root.chat) root.chat.openInfo()
        }
    }
}
