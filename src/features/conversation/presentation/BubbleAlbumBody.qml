import QtQuick
import Quillora

// An album's body: its pictures and files in their grid.
MessageAlbum {
    property TimelineRowBase row: null
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    values: view.values
    meta: view.meta
    mine: row ? row.mine : false
    conversation: row ? row.conversation : null
    messageId: row ? row.messageId : ""
}
