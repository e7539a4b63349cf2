import QtQuick
import Quillora

// Draws what the window's overlay service asks for, above everything else: the toast,
// modals (window-wide, or confined to the detail pane with its own scrim), confirmations and
// pop-up menus. Each answer goes back to the service once the overlay has closed.
Item {
    id: overlayLayer
    property QtObject host: Kit.overlays
    // Off: overlays appear and go without their transitions (render tests).
    property bool animated: true
    anchors.fill: parent
    z: 1000

    ToastLayer {
        anchors.fill: parent
        host: overlayLayer.host ? overlayLayer.host.toasts : null
        z: 10
    }

    Repeater {
        model: overlayLayer.host ? overlayLayer.host.requests : null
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
