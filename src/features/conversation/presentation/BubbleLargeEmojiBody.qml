import QtQuick
import Quillora

// A message of emoji alone, drawn large (live when it is a single one).
LargeEmoji {
    property TimelineRowBase row: null
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    values: view.values
    meta: view.meta
    live: view.values.count === 1 && (row ? row.hasConversation : false)
    conversation: row ? row.conversation : null
    messageId: row ? row.messageId : ""
}
