import QtQuick
import Quillora

// The picture that follows the pointer while a file is dragged out of its bubble onto a chat
// of the list: a pill with the file's name. Only ids go with the drag (the application's own
// key, no platform data); the drop side looks the message up in an open timeline.
Item {
    id: dragImage
    property TimelineRowBase row: null
    // The bubble's drag, and the bubble, where the picture sits while no drag runs.
    property DragHandler handler: null
    property Item home: null
    readonly property bool dragging: handler !== null && handler.active
    readonly property RowPresentationValues values: row ? row.presentationView.values
                                                        : RowPresentations.none.values
    readonly property string messageId: row ? row.messageId : ""
    readonly property string messageChatId: row && row.hasConversation ? row.conversation.chatId : ""
    objectName: "message-drag-image"
    parent: dragging && home && home.Window.window ? home.Window.window.contentItem : home
    visible: dragging
    z: 10000
    x: dragging ? handler.centroid.scenePosition.x + 12 : 0
    y: dragging ? handler.centroid.scenePosition.y + 12 : 0
    width: dragPill.width
    height: dragPill.height
    Drag.active: dragging
    Drag.dragType: Drag.Internal
    Drag.keys: ["application/x-quillora-message"]
    Drag.source: dragImage
    Drag.hotSpot.x: -12
    Drag.hotSpot.y: -12
    Rectangle {
        id: dragPill
        width: pillRow.implicitWidth + 20
        height: 30
        radius: 10
        color: Theme.colors.accent
        Row {
            id: pillRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Icon {
                glyph: 0xE12D
                size: 14
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                width: Math.min(implicitWidth, 220)
                // The file's name, else the content's own text; rows without text (a day
                // divider, a notice, the album's later items) carry none at all.
                text: dragImage.values.attachment && (dragImage.values.attachment.fileName || "").length > 0
                      ? dragImage.values.attachment.fileName : (dragImage.row ? dragImage.row.text : "")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
