import QtQuick
import QtQuick.Window
import Quillora

// A page laid over `background` in narrow windows: it slides in from the right over 320 ms
// when first shown, follows a horizontal drag to the right from touch or pen (never the mouse),
// and goes back when let go past 30 % of the window's width or flung faster than 700 px/s after
// more than 24 px; otherwise it settles back over 180 ms. Going back slides it out and then
// emits `back()`, which the owner answers by removing the page.
//
//     SwipeBack {
//         controller: home.swipe; edgeWidth: 0
//         background: ChatList { ... }
//         OpenChat { ... }
//         onBack: home.closeDetail()
//     }
//
// With `edgeWidth` above 0 only drags that start in a strip that wide along the page's left edge
// move it.
// `controller.close()` slides the page out from outside; `controller.open()` slides it in again.
// The desktop's "back" (the mouse's back button, the Back key) closes the page the same way.
Item {
    id: root
    default property alias content: page.data
    property alias background: underneath.data
    property SwipeBackController controller: null
    property real edgeWidth: 0
    readonly property alias state: swipe
    // The page lies at rest over the whole of what is under it (not sliding, not dragged): an
    // owner that keeps the page underneath elsewhere hides it then, from the eye and from screen
    // readers alike.
    readonly property bool covers: swipe.backgroundOpacity <= 0
    signal back()

    function close() { swipe.close() }

    clip: true

    SwipeBackState {
        id: swipe
        controller: root.controller
        width: root.Window.width > 0 ? root.Window.width : root.width
        onEnterRequested: enter.restart()
        onSettleRequested: settle.restart()
        onSettleStopRequested: settle.stop()
        onBack: root.back()
    }
    NumberAnimation {
        id: enter
        target: swipe
        property: "enter"
        from: 0
        to: 1
        duration: 320
    }
    NumberAnimation {
        id: settle
        target: swipe
        property: "settle"
        from: 0
        to: 1
        duration: 180
        onFinished: swipe.settleArrived()
    }

    Item {
        id: underneath
        width: root.width
        height: root.height
        x: swipe.backgroundX
        opacity: swipe.backgroundOpacity
        visible: opacity > 0
    }
    Item {
        id: sheet
        objectName: "swipe-back-page"
        width: root.width
        height: root.height
        x: swipe.pageX

        BoxShadows {
            x: -extent
            y: -extent
            width: sheet.width + 2 * extent
            height: sheet.height + 2 * extent
            shadows: swipe.pageShadows
        }
        SwipeDragArea {
            anchors.fill: parent
            edgeWidth: root.edgeWidth
            onDragUpdated: (dx) => swipe.dragUpdate(dx)
            onDragEnded: (velocity) => swipe.dragEnd(velocity)
            onDragCanceled: swipe.dragCancel()

            Item {
                id: page
                anchors.fill: parent
            }
        }
    }
    TapHandler {
        objectName: "swipe-back-button"
        acceptedButtons: Qt.BackButton
        onTapped: swipe.close()
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Back) {
            swipe.close()
            event.accepted = true
        }
    }
    Component.onCompleted: swipe.start()
}
