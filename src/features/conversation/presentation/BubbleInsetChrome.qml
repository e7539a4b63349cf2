import QtQuick
import Quillora

// The chrome that frames a bubble's content with the surface's insets: the header, the body,
// the caption and, when the placement says so, the metadata on a row of its own. As narrow as
// its widest part, within `maxWidth`.
Item {
    id: chrome
    property TimelineRowBase row: null
    property real maxWidth: 400
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    readonly property bool shown: view.body.length > 0
    readonly property RowPresentationStyle st: view.style
    readonly property real headWidth: head.item ? (head.item as Item).implicitWidth : 0
    readonly property real captionWidth: second.item ? (second.item as Item).width : 0
    readonly property real metaWidth: trailing.visible ? trailing.width - 4 : 0
    readonly property real naturalWidth: Math.max(Math.max(headWidth, body.width),
                                                  Math.max(captionWidth, metaWidth))
    readonly property real innerWidth: Math.min(maxWidth, Math.ceil(naturalWidth))
    width: innerWidth + st.insetLeft + st.insetRight
    height: col.height + st.insetTop + st.insetBottom
    Column {
        id: col
        x: chrome.st.insetLeft
        y: chrome.st.insetTop
        width: chrome.innerWidth
        Loader {
            id: head
            active: !chrome.view.header.empty
            sourceComponent: BubbleHeader {
                row: chrome.row
                maxWidth: chrome.maxWidth
            }
        }
        BubbleBody {
            id: body
            row: chrome.row
            maxWidth: chrome.maxWidth
        }
        Item { width: 1; height: second.active ? 6 : 0 }
        Loader {
            id: second
            active: chrome.shown && chrome.view.hasSecondary
            sourceComponent: BubbleCaption {
                row: chrome.row
                maxWidth: chrome.maxWidth
            }
        }
        Item { width: 1; height: trailing.visible ? 2 : 0 }
        Loader {
            id: trailing
            active: chrome.shown && chrome.view.placement === "trailingRow"
            visible: active
            x: col.width - width + 4
            sourceComponent: MessageMeta {
                meta: chrome.view.meta
                conversation: chrome.row ? chrome.row.conversation : null
                messageId: chrome.row ? chrome.row.messageId : ""
            }
        }
    }
}
