import QtQuick
import Quillora

// A deleted message's body: the placeholder in italics, with the metadata.
MessageText {
    id: deletedBody
    property TimelineRowBase row: null
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    italicPlaceholder: true
    placeholder: view.values.text
    meta: view.meta
    mine: row ? row.mine : false
    width: implicitWidth
    height: implicitHeight
    conversation: row ? row.conversation : null
    messageId: row ? row.messageId : ""
}
