import QtQuick
import Quillora

// One open modal of the overlay layer. Window-wide: a dismissing barrier (black 54 %) with the
// content centred, or a bottom sheet. In the detail pane: a transparent barrier over the window,
// a scrim on the pane (key "pane-modal-scrim") and the content centred in the pane or, for the
// bottom placement, in a box at most 640 wide at the pane's bottom (key "pane-modal-sheet").
// When the pane has gone the content is centred in the window without a scrim. Centre modals
// fade over 140 ms; bottom ones also slide up over 220 ms (ease-out cubic in, ease-in cubic out).
// A full-window page ("full") takes the whole window, without a barrier, and fades like a centre
// modal.
Item {
    id: frame
    property Item request: null
    readonly property var payload: request ? request.payload : ({})
    readonly property bool atBottom: payload.placement === "bottom"
    readonly property bool fullWindow: payload.placement === "full"
    readonly property Item pane: payload.inPane
                                 ? (payload.properties && payload.properties._pane ? payload.properties._pane : Kit.activePane)
                                 : null
    readonly property bool inPane: pane !== null && pane.visible
    property bool animated: true
    // A content may ask for its own fade ("_fadeMs" among its properties; popovers fade faster).
    readonly property int duration: !animated ? 0
                                    : payload.properties && payload.properties._fadeMs ? payload.properties._fadeMs
                                    : (atBottom ? 220 : 140)
    property real progress: 0
    property real slideProgress: 0
    property var pendingResult: undefined
    property bool answered: false
    property bool closing: false

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: frame.dismiss()

    // The pane's rectangle in window coordinates, looked up again whenever layout changes.
    readonly property rect paneRect: {
        if (!inPane)
            return Qt.rect(0, 0, width, height)
        var dummy = pane.width + pane.height + pane.x + pane.y + width + height
        return pane.mapToItem(frame, 0, 0, pane.width, pane.height)
    }

    function close(result) {
        if (closing)
            return
        closing = true
        answered = true
        pendingResult = result
        enter.stop()
        leave.restart()
    }
    function dismiss() {
        if (closing)
            return
        closing = true
        enter.stop()
        leave.restart()
    }

    ParallelAnimation {
        id: enter
        running: true
        NumberAnimation { target: frame; property: "progress"; from: 0; to: 1; duration: frame.duration }
        NumberAnimation {
            target: frame; property: "slideProgress"; from: 0; to: 1; duration: frame.duration
            easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOutCubic
        }
    }
    ParallelAnimation {
        id: leave
        NumberAnimation { target: frame; property: "progress"; to: 0; duration: frame.duration }
        NumberAnimation {
            target: frame; property: "slideProgress"; to: 0; duration: frame.duration
            easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeInCubic
        }
        onFinished: {
            if (frame.answered)
                frame.request.answer(frame.pendingResult)
            else
                frame.request.dismiss()
        }
    }

    // Barrier: a tap anywhere outside the content closes with no result.
    MouseArea {
        anchors.fill: parent
        onClicked: frame.dismiss()
        Accessible.role: Accessible.Button
        Accessible.name: "Закрыть"
        Accessible.onPressAction: frame.dismiss()
    }
    Rectangle {
        objectName: frame.inPane ? "pane-modal-scrim" : "modal-barrier"
        x: frame.paneRect.x
        y: frame.paneRect.y
        width: frame.paneRect.width
        height: frame.paneRect.height
        visible: !frame.fullWindow && (frame.inPane || !frame.payload.inPane)
        color: frame.inPane ? Qt.rgba(0, 0, 0, 0.54)
                            : (frame.atBottom ? Theme.colors.scrim : Qt.rgba(0, 0, 0, 0.54))
        opacity: frame.progress
    }

    Item {
        id: slot
        objectName: frame.atBottom && frame.inPane ? "pane-modal-sheet" : "modal-content"
        readonly property real boxWidth: frame.atBottom ? Math.min(640, frame.paneRect.width) : frame.paneRect.width
        x: frame.paneRect.x + (frame.paneRect.width - boxWidth) / 2
        width: boxWidth
        height: frame.paneRect.height
        y: frame.paneRect.y
        opacity: frame.progress
        clip: frame.atBottom

        Loader {
            id: content
            readonly property real slide: frame.atBottom ? (1 - frame.slideProgress) * height : 0
            // Dialogs keep 40 px to the sides and 24 px above and below.
            width: item && (frame.atBottom || frame.fullWindow) ? slot.width : (item ? Math.min(item.implicitWidth, slot.width - 80) : 0)
            height: !item ? 0 : frame.fullWindow ? slot.height
                                                 : Math.min(item.implicitHeight, slot.height - (frame.atBottom ? 0 : 48))
            x: (slot.width - width) / 2
            y: frame.atBottom ? slot.height - height + slide : (slot.height - height) / 2
            MouseArea { anchors.fill: parent; z: -1; Accessible.ignored: true } // taps on the content stay in it
            Component.onCompleted: {
                if (frame.request.kind === "confirm") {
                    setSource("ConfirmDialog.qml", {
                        title: frame.payload.title, message: frame.payload.message,
                        confirmLabel: frame.payload.confirmLabel, cancelLabel: frame.payload.cancelLabel,
                        destructive: frame.payload.destructive })
                } else {
                    var props = {}
                    for (var key in frame.payload.properties) {
                        if (key !== "_pane" && key !== "_fadeMs")
                            props[key] = frame.payload.properties[key]
                    }
                    setSource(frame.payload.source, props)
                }
            }
            onLoaded: {
                if (item.finished)
                    item.finished.connect(function(result) { frame.close(result) })
                if (item.dismissed)
                    item.dismissed.connect(function() { frame.dismiss() })
            }
        }
    }
}
