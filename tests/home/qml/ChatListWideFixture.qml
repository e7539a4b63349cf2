import QtQuick
import Quillora

// The chat list pane in the wide home layout: the rail, the 320 px sidebar holding the pane,
// the empty detail pane and the overlay layer; a message bubble being dragged (`dragging`),
// from `dragChatId`, held at `dragAt` over the list.
Rectangle {
    id: root
    property ChatListPaneModel model: null
    property string section: "chats"
    property bool dragging: false
    property string dragChatId: ""
    property point dragAt: Qt.point(0, 0)
    color: Theme.colors.background

    AppRail {
        id: rail
        height: parent.height
        section: root.section
    }
    ResizableSidebar {
        id: sidebar
        x: rail.width
        height: parent.height
        sidebarWidth: 320
        ChatListPane {
            anchors.fill: parent
            model: root.model
        }
    }
    DetailPane {
        x: sidebar.x + sidebar.width
        width: parent.width - x
        height: parent.height
        EmptyPane { anchors.fill: parent }
    }
    Rectangle {
        id: bubble
        objectName: "dragged-bubble"
        property string messageId: "m-dragged"
        property string messageChatId: root.dragChatId
        visible: root.dragging
        x: root.dragAt.x - width / 2
        y: root.dragAt.y - height / 2
        z: 10
        width: 120
        height: 36
        radius: 12
        color: Theme.colors.bubbleOutgoing
        opacity: 0.8
        Drag.active: root.dragging
        Drag.keys: [root.model ? root.model.messageDragKey : ""]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
    }
    OverlayLayer { anchors.fill: parent; animated: false }
}
