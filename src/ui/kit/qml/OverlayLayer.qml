import QtQuick
import QtQuick.Window
import Quillora

// Draws what the window's overlay service asks for, above everything else: the toast,
// modals (window-wide, or confined to the detail pane with its own scrim), confirmations and
// pop-up menus. Each answer goes back to the service once the overlay has closed.
//
// A modal or menu takes the keyboard focus as it opens (its own field or control keeps it when it
// asks for it), so Escape and Tab act on it rather than on the page under it. Once the last one
// has closed, the focus goes back to the control that had it before the first one opened, unless
// the answer gave it to something else (a pushed page): a person who closes a dialog with Escape
// goes on from where they were, and a second Escape then reaches the page under it.
Item {
    id: overlayLayer
    property QtObject host: Kit.overlays
    // Off: overlays appear and go without their transitions (render tests).
    property bool animated: true
    anchors.fill: parent
    z: 1000

    // The last item outside the overlays that held the keyboard focus.
    property Item focusOutside: null
    readonly property Item windowFocus: Window.activeFocusItem
    onWindowFocusChanged: {
        const item = overlayLayer.windowFocus
        if (item !== null && !overlayLayer.isShell(item) && !overlayLayer.holds(item))
            overlayLayer.focusOutside = item
    }
    // The window's root or a focus scope around the layer (the window loads it in a Loader):
    // holding the focus there is holding it nowhere a person sees.
    function isShell(item) {
        for (let at = overlayLayer.parent; at !== null; at = at.parent) {
            if (at === item)
                return true
        }
        return item === Window.contentItem
    }
    function holds(item) {
        for (let at = item; at !== null; at = at.parent) {
            if (at === overlayLayer)
                return true
        }
        return false
    }
    function giveFocusBack() {
        const item = overlayLayer.focusOutside
        const now = Window.activeFocusItem
        if (requests.count > 0 || item === null || !item.visible || !item.enabled)
            return
        if (now === null || overlayLayer.isShell(now) || overlayLayer.holds(now))
            item.forceActiveFocus()
    }

    ToastLayer {
        anchors.fill: parent
        host: overlayLayer.host ? overlayLayer.host.toasts : null
        z: 10
    }

    Repeater {
        id: requests
        model: overlayLayer.host ? overlayLayer.host.requests : null
        // An item made in a focus scope that already has a focused item is made without the
        // focus: the newest overlay takes it explicitly.
        onItemAdded: (index, item) => item.forceActiveFocus()
        // After the closed overlay's item has gone, and after what its answer did at once.
        onItemRemoved: if (count === 0) Qt.callLater(overlayLayer.giveFocusBack)
        delegate: Loader {
            id: entry
            required property int requestId
            required property string kind
            required property var payload
            anchors.fill: parent
            focus: true
            sourceComponent: kind === "contextMenu" || kind === "actionMenu" ? menuOverlay : modalOverlay
            function answer(result) { overlayLayer.host.finish(requestId, result) }
            function dismiss() { overlayLayer.host.dismiss(requestId) }
        }
    }

    Component {
        id: menuOverlay
        PopupMenu {
            entries: parent.payload.entries
            at: Qt.point(parent.payload.x, parent.payload.y)
            compact: parent.kind === "actionMenu"
            onChosen: (index) => parent.answer(index)
            onPicked: (index, value) => parent.answer({ index: index, value: value })
            onDismissed: parent.dismiss()
            Component.onCompleted: forceActiveFocus()
        }
    }

    Component {
        id: modalOverlay
        ModalFrame {
            request: parent
            animated: overlayLayer.animated
        }
    }
}
