import QtQuick
import Quillora

// The chrome of a body that draws its own surface: the metadata in its bottom-right corner.
Item {
    id: chrome
    property TimelineRowBase row: null
    property real maxWidth: 400
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    width: body.width
    height: body.height
    BubbleBody {
        id: body
        row: chrome.row
        maxWidth: chrome.maxWidth
    }
    MessageMeta {
        x: chrome.width - width - 6
        y: chrome.height - height - 4
        meta: chrome.view.meta
        hasOverride: true
        override: Theme.colors.textSecondary
        deliverySlotWidth: chrome.view.body.length > 0 ? chrome.view.deliverySlotWidth : 14
        conversation: chrome.row ? chrome.row.conversation : null
        messageId: chrome.row ? chrome.row.messageId : ""
    }
}
