import QtQuick
import Quillora

// The chip under a bubble that opens the message's thread.
ThreadChip {
    property TimelineRowBase row: null
    thread: row ? row.presentationView.thread : ({})
    messageId: row ? row.messageId : ""
    conversation: row ? row.conversation : null
}
