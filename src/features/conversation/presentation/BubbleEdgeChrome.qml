import QtQuick
import Quillora

// The chrome of a media body that runs to the surface's edges: the header above it, the
// metadata on a pill over its corner or with the caption under it.
Column {
    id: chrome
    property TimelineRowBase row: null
    property real maxWidth: 400
    // The media's width (the surface's cap when the media gives none).
    property real mediaWidth: 400
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    readonly property bool shown: view.body.length > 0
    width: Math.max(mediaWidth, headBox.visible ? headBox.width : 0)
    Item {
        id: headBox
        visible: !chrome.view.header.empty
        width: chrome.mediaWidth
        height: visible && head.item ? (head.item as Item).height + 10 : 0
        Loader {
            id: head
            x: 10
            y: 6
            active: headBox.visible
            sourceComponent: BubbleHeader {
                row: chrome.row
                maxWidth: headBox.width - 20
            }
        }
    }
    Item {
        width: body.width
        height: body.height
        BubbleBody {
            id: body
            row: chrome.row
            maxWidth: chrome.maxWidth
        }
        Loader {
            id: pill
            active: chrome.shown && chrome.view.placement === "overlay"
            sourceComponent: BubbleMetaPill { row: chrome.row }
            x: body.width - width - 4
            y: body.height - height - 4
        }
    }
    Item {
        visible: !chrome.shown || chrome.view.placement !== "overlay"
        width: chrome.mediaWidth
        height: visible ? block.height + 12 : 0
        Column {
            id: block
            x: 10
            y: 6
            width: parent.width - 20
            Loader {
                active: chrome.shown && chrome.view.hasSecondary
                sourceComponent: BubbleCaption {
                    row: chrome.row
                    maxWidth: block.width
                }
            }
            Item { width: 1; height: 2 }
            MessageMeta {
                x: block.width - width + 4
                meta: chrome.view.meta
                conversation: chrome.row ? chrome.row.conversation : null
                messageId: chrome.row ? chrome.row.messageId : ""
            }
        }
    }
}
