import QtQuick
import QtQuick.Window

// Keeps the keyboard's focus in view inside a scrolling form: when a control within
// `flickable`'s content takes the focus (Tab, Shift+Tab, Enter moving on) outside the visible
// part, the content scrolls just enough to show it, `topInset` below a bar laid over the top
// and `margin` from the edges.
//
//     FocusInView { flickable: flick; topInset: 58 }
Item {
    id: keeper
    property Flickable flickable: null
    property real topInset: 0
    property real margin: 16

    visible: false

    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() {
            keeper.reveal(keeper.Window.activeFocusItem)
        }
    }

    function reveal(item) {
        const view = keeper.flickable
        if (!item || !view)
            return
        let inside = false
        for (let p = item.parent; p && !inside; p = p.parent)
            inside = p === view.contentItem
        if (!inside)
            return
        const top = item.mapToItem(view.contentItem, 0, 0).y
        const bottom = top + item.height
        const maxY = Math.max(0, view.contentHeight - view.height)
        if (top < view.contentY + keeper.topInset + keeper.margin)
            view.contentY = Math.max(0, top - keeper.topInset - keeper.margin)
        else if (bottom > view.contentY + view.height - keeper.margin)
            view.contentY = Math.min(maxY, bottom - view.height + keeper.margin)
    }
}
