import QtQuick
import Quillora

// The metadata on a dark pill over the corner of a media body.
Rectangle {
    id: pill
    property TimelineRowBase row: null
    width: pillMeta.width + 12
    height: pillMeta.height + 4
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.44)
    MessageMeta {
        id: pillMeta
        x: 6
        y: 2
        meta: pill.row ? pill.row.presentationView.meta : RowPresentations.none.meta
        hasOverride: true
        override: Qt.rgba(1, 1, 1, 0.9)
        conversation: pill.row ? pill.row.conversation : null
        messageId: pill.row ? pill.row.messageId : ""
    }
}
