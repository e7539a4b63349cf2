import QtQuick
import Quillora

// A single emoji in the timeline, in a 68 px box: its animation when the catalogue has one and
// motion is allowed, else (and when it cannot be loaded) the static glyph. It plays once by
// itself the first time its message is on screen in this visit (asked once, only when
// visible), rests on its last frame, stops there when scrolled away, and replays on a tap.
Item {
    id: root
    property bool active: true
    property string emoji: ""
    property string glyph: ""
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null

    readonly property string asset: active ? BubbleText.emojiAnimation(emoji) : ""
    property LiveEmojiController controller: null
    readonly property bool animated: controller !== null && controller.hasAnimation
                                     && !controller.animationsOff && asset.length > 0
    readonly property Flickable list: {
        for (let p = root.parent; p; p = p.parent)
            if (p instanceof Flickable) return p
        return null
    }

    objectName: "live-emoji"
    width: 68
    height: Math.round(68 * 1.2)

    function show() {
        if (controller)
            controller.showMessage(root.row ? root.row.messageId : "", asset)
        check()
    }
    function check() {
        if (!controller)
            return
        if (!root.visible || !list || root.width <= 0) {
            controller.geometry(false, 0, 0, 0, 0)
            return
        }
        const top = root.mapToItem(list, 0, 0).y
        controller.geometry(true, top, top + root.height, 0, list.height)
    }
    Component.onCompleted: {
        if (conversation && active) {
            controller = conversation.newLiveEmoji(root)
            controller.setAnimationsOff(Kit.disableAnimations)
        }
        show()
    }
    // A recycled row given another message shows that message's animation state.
    Connections {
        target: root.row
        function onMessageIdChanged() { root.show() }
    }
    onAssetChanged: show()
    Connections {
        target: root.list
        function onContentYChanged() { root.check() }
        function onHeightChanged() { root.check() }
    }
    Connections {
        target: root.controller
        function onChanged() {
            if (root.controller.playing && !lottie.playing)
                lottie.playFromStart()
            else if (!root.controller.playing && lottie.playing)
                lottie.stop()
            if (root.controller.atLastFrame && !root.controller.playing)
                lottie.showLastFrame()
        }
    }

    Text {
        objectName: "message-text"
        anchors.centerIn: parent
        visible: !root.animated || lottie.failed
        text: root.glyph
        textFormat: Text.PlainText
        font.pixelSize: 68
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.round(68 * 1.2)
    }
    LottieEmoji {
        id: lottie
        anchors.centerIn: parent
        width: 68
        height: 68
        visible: root.animated && !failed
        source: root.animated ? root.asset : ""
        onStateChanged: {
            if (!root.controller)
                return
            if (failed)
                root.controller.loadFailed()
            else if (loaded && !playing && !root.controller.playing && !root.controller.atLastFrame)
                root.controller.loaded()
        }
        onFinished: if (root.controller) root.controller.finished()
    }
    TapHandler {
        enabled: root.animated
        onTapped: if (root.controller) root.controller.tap()
    }
    // The glyph beneath already reads the emoji; this names only the replay a tap gives.
    Accessible.role: Accessible.Button
    Accessible.name: "Повторить анимацию"
    Accessible.ignored: !root.animated
    Accessible.onPressAction: if (root.controller) root.controller.tap()
}
