import QtQuick
import Quillora

// The caption under a bubble's media or file: its text without the metadata, which the chrome
// places.
MessageText {
    property TimelineRowBase row: null
    spans: row ? row.presentationView.values.captionSpans : undefined
    withMeta: false
    mine: row ? row.mine : false
    width: implicitWidth
    height: implicitHeight
    conversation: row ? row.conversation : null
    messageId: row ? row.messageId : ""
}
