import QtQuick
import Quillora

// A code snippet's body.
SnippetBody {
    property TimelineRowBase row: null
    values: row ? row.presentationView.values : RowPresentations.none.values
    mine: row ? row.mine : false
    conversation: row ? row.conversation : null
    messageId: row ? row.messageId : ""
}
