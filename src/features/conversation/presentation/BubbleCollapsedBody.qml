import QtQuick
import Quillora

// A long text's body, collapsed until it is expanded.
CollapsedText {
    property TimelineRowBase row: null
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    values: view.values
    meta: view.meta
    mine: row ? row.mine : false
    conversation: row ? row.conversation : null
    messageId: row ? row.messageId : ""
}
