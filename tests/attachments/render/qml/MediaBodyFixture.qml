import QtQuick
import Quillora

// An attachment body in a plain bubble on the chat background, 24 px from the window's corner,
// as a message shows it.
Rectangle {
    id: root
    property AttachmentBodyViewModel body: null
    property bool isMine: false

    color: Theme.colors.chatBackground

    Rectangle {
        objectName: "fixture-bubble"
        x: 24
        y: 24
        width: content.width + (content.kind === "picture" || content.kind === "video" ? 0 : 24)
        height: content.height + (content.kind === "picture" || content.kind === "video" ? 0 : 20)
        radius: 14
        clip: true
        color: root.isMine ? Theme.colors.bubbleOutgoing : Theme.colors.bubbleIncoming
        AttachmentBody {
            id: content
            objectName: "fixture-body"
            x: kind === "picture" || kind === "video" ? 0 : 12
            y: kind === "picture" || kind === "video" ? 0 : 10
            width: implicitWidth
            height: implicitHeight
            body: root.body
            isMine: root.isMine
            focus: true
        }
    }
}
