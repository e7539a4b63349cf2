import QtQuick
import Quillora

// The chrome of a body that draws without a surface: the header on a plate of its own above
// it, on the side of the message.
Column {
    id: chrome
    property TimelineRowBase row: null
    property real maxWidth: 400
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    readonly property bool mine: row ? row.mine : false
    width: Math.max(plate.visible ? plate.width : 0, body.width) + 12
    Item { width: 1; height: 6 }
    Rectangle {
        id: plate
        visible: !chrome.view.header.empty
        x: chrome.mine ? chrome.width - width - 6 : 6
        width: visible && head.item ? Math.ceil((head.item as Item).implicitWidth) + 16 : 0
        height: visible && head.item ? (head.item as Item).height + 8 : 0
        radius: 10
        color: Theme.colors.plateSurface
        Loader {
            id: head
            x: 8
            y: 4
            active: plate.visible
            sourceComponent: BubbleHeader {
                row: chrome.row
                maxWidth: chrome.maxWidth
            }
        }
    }
    Item { width: 1; height: plate.visible ? 4 : 0 }
    BubbleBody {
        id: body
        x: chrome.mine ? chrome.width - width - 6 : 6
        row: chrome.row
        maxWidth: chrome.maxWidth
    }
    Item { width: 1; height: 6 }
}
