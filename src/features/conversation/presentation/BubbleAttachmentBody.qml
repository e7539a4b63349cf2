import QtQuick
import Quillora

// A file's body: the attachment's view of the message's file.
AttachmentBody {
    id: attachmentBody
    property TimelineRowBase row: null
    readonly property RowPresentationValues values: row ? row.presentationView.values
                                                        : RowPresentations.none.values
    isMine: row ? row.mine : false
    // A recycled row may hand its new message's values, without a file, to this body just
    // before it is replaced by the new message's own: it then has no model.
    body: AttachmentViews.newBody(values.attachment, attachmentBody)
    width: implicitWidth
    height: implicitHeight
}
