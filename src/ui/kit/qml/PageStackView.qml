import QtQuick
import QtQuick.Controls.Basic
import Quillora

// The route's page (`initialItem`) with the pages pushed over it through the window's page
// stack (`host`, Kit.pages by default). Escape and the mouse's back button take the top page
// off, unless that page holds the pop back: a page with a `holdPop()` function that answers true
// (a form with unsaved changes asks first and pops itself). A page that could not be made is
// reported back, so its push fails. The view never takes
// the keyboard focus itself (the route's page keeps its own); a pushed page gets it, and Escape
// reaches the view from there.
StackView {
    id: view
    property QtObject host: Kit.pages

    // The window's back: true when the top page went or held the pop back.
    function back() {
        if (view.host === null)
            return false
        const page = view.currentItem
        if (view.depth > 1 && page && typeof page.holdPop === "function" && page.holdPop())
            return true
        return view.host.pop()
    }

    Keys.onEscapePressed: (event) => { event.accepted = view.back() }

    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: view.back()
    }
    Connections {
        target: view.host
        function onPushRequested(id, source, properties, key) {
            const page = view.push(source, properties, StackView.Immediate)
            if (page) {
                page.objectName = key
                page.forceActiveFocus()
            } else {
                view.host.failed(id)
            }
        }
        function onPopRequested(count) {
            for (let i = 0; i < count && view.depth > 1; ++i)
                view.pop(StackView.Immediate)
            if (view.currentItem)
                view.currentItem.forceActiveFocus()
        }
    }
}
