import QtQuick
import Quillora

// Where the window's toast floats: 16 px from the left, right and bottom edges; bottom-left
// when the window is at least 720 wide, bottom-centre otherwise; at most 420 wide. Draws the
// state of a ToastHost (Kit.toasts by default): a new toast replaces the shown one at once and
// enters; closing fades it out unless the host says otherwise.
Item {
    id: toastLayer
    property QtObject host: Kit.toasts
    readonly property bool wide: width >= 720
    property int shownSerial: 0

    function sync() {
        if (!host)
            return
        if (host.visible && host.serial !== shownSerial) {
            shownSerial = host.serial
            exit.stop()
            card.x = 0
            if (host.animated) {
                enter.restart()
            } else {
                enter.stop()
                bar.opacity = 1
                bar.slide = 0
            }
        } else if (!host.visible && bar.opacity > 0 && !exit.running) {
            enter.stop()
            if (host.exitAnimated)
                exit.restart()
            else
                bar.opacity = 0
        }
    }

    Connections {
        target: toastLayer.host
        function onChanged() { toastLayer.sync() }
    }
    Component.onCompleted: sync()

    Item {
        id: bar
        objectName: "app-toast"
        property real slide: 0
        visible: opacity > 0
        opacity: 0
        width: Math.min(toastLayer.width - 32, 420)
        height: card.implicitHeight
        x: toastLayer.wide ? 16 : Math.round((toastLayer.width - width) / 2)
        y: toastLayer.height - 16 - height + slide

        AppToast {
            id: card
            width: parent.width
            height: implicitHeight
            message: toastLayer.host ? toastLayer.host.message : ""
            tone: toastLayer.host ? toastLayer.host.tone : 0
            hasAction: toastLayer.host ? toastLayer.host.hasAction : false
            actionLabel: toastLayer.host ? toastLayer.host.actionLabel : ""
            onActionPressed: toastLayer.host.triggerAction()
            onClosePressed: toastLayer.host.dismiss()
            Behavior on x {
                enabled: !swipe.active
                NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.fastOutSlowIn }
            }
        }
        DragHandler {
            id: swipe
            target: card
            yAxis.enabled: false
            onActiveChanged: {
                if (active)
                    return
                if (Math.abs(card.x) > bar.width * 0.25) {
                    bar.opacity = 0
                    toastLayer.host.swipeAway()
                } else {
                    card.x = 0
                }
            }
        }
    }

    ParallelAnimation {
        id: enter
        NumberAnimation { target: bar; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.fastOutSlowIn }
        NumberAnimation { target: bar; property: "slide"; from: 12; to: 0; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.fastOutSlowIn }
    }
    NumberAnimation {
        id: exit
        target: bar; property: "opacity"; to: 0; duration: 250
        easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.fastOutSlowIn
    }
}
