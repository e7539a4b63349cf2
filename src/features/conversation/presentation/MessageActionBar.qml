import QtQuick
import Quillora

// The hover bar beside a bubble: "Ответить", the thread button ("Открыть ветку" or "Обсудить в
// ветке") and "Переслать", each a 28 px target with a 14 px glyph in the muted colour and its
// label as tooltip. It keeps its width at all times, so the bubble never moves when it shows;
// it fades in over 120 ms while the message is hovered and takes no input while hidden.
Item {
    id: bar
    property bool shown: false
    property bool canReply: false
    property bool canThread: false
    property bool threaded: false
    property bool canForward: false
    signal reply()
    signal thread()
    signal forward()

    readonly property int buttons: (canReply ? 1 : 0) + (canThread ? 1 : 0) + (canForward ? 1 : 0)
    // A button under the pointer takes the hover for itself, so the line around it no longer
    // sees it; the line counts this as its own hover, or the bar would go as it is reached.
    readonly property bool pointerOnButton: replyButton.hovered || threadButton.hovered
                                            || forwardButton.hovered
    objectName: "message-action-bar"
    implicitWidth: buttons * 32
    implicitHeight: 28
    opacity: shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: Kit.disableAnimations ? 0 : 120 }
    }

    Row {
        // Hidden buttons are neither pressed nor announced.
        visible: bar.opacity > 0
        enabled: bar.shown
        x: 2
        spacing: 4
        AppIconAction {
            id: replyButton
            visible: bar.canReply
            objectName: "message-action-reply"
            implicitWidth: 28
            implicitHeight: 28
            glyph: 0xE22A
            iconSize: 14
            iconColor: Theme.colors.textMuted
            highlightRadius: 14
            tooltip: "Ответить"
            onClicked: bar.reply()
        }
        AppIconAction {
            id: threadButton
            visible: bar.canThread
            objectName: "message-action-thread"
            implicitWidth: 28
            implicitHeight: 28
            glyph: 0xE40D
            iconSize: 14
            iconColor: Theme.colors.textMuted
            highlightRadius: 14
            tooltip: bar.threaded ? "Открыть ветку" : "Обсудить в ветке"
            onClicked: bar.thread()
        }
        AppIconAction {
            id: forwardButton
            visible: bar.canForward
            objectName: "message-action-forward"
            implicitWidth: 28
            implicitHeight: 28
            glyph: 0xE229
            iconSize: 14
            iconColor: Theme.colors.textMuted
            highlightRadius: 14
            tooltip: "Переслать"
            onClicked: bar.forward()
        }
    }
}
