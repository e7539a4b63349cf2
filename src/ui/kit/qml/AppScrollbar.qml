import QtQuick
import QtQuick.Templates as T
import Quillora

// The thin scrollbar around a scrolling view: put the Flickable (ListView, ...) inside, or name
// it in `flickable`. 4 px thick, fully rounded, 2 px from the edge, `padding` kept free at its
// ends. Hidden at rest; the thumb shows while the content scrolls and fades out afterwards;
// with the pointer over the area thumb and track stay shown.
Item {
    id: root
    default property alias content: holder.data
    property Flickable flickable: null
    property real padding: 0
    property real topPadding: padding
    property real bottomPadding: padding
    readonly property Flickable target: flickable !== null ? flickable : root.findFlickable()
    // Shown as if hovered (the gallery).
    property bool revealed: false
    readonly property bool hovered: hover.hovered || revealed

    function findFlickable() {
        for (var i = 0; i < holder.children.length; ++i) {
            if (holder.children[i] instanceof Flickable)
                return holder.children[i]
        }
        return null
    }

    HoverHandler { id: hover }
    Item {
        id: holder
        anchors.fill: parent
    }

    T.ScrollBar {
        id: bar
        objectName: "app-scrollbar"
        orientation: Qt.Vertical
        x: root.width - width - 2
        y: root.topPadding
        width: 4
        height: root.height - root.topPadding - root.bottomPadding
        padding: 0
        visible: root.target !== null && size < 1
        size: root.target ? root.target.visibleArea.heightRatio : 1
        position: root.target ? root.target.visibleArea.yPosition : 0
        minimumSize: 0.05
        hoverEnabled: true
        onPositionChanged: {
            if (pressed && root.target)
                root.target.contentY = position * root.target.contentHeight + root.target.originY
        }
        readonly property bool scrolling: root.target !== null && (root.target.moving || pressed)
        readonly property bool showThumb: root.hovered || scrolling

        contentItem: Rectangle {
            implicitWidth: 4
            radius: 999
            color: Theme.scrollbar.thumb
            opacity: bar.showThumb ? 1 : 0
            Behavior on opacity {
                enabled: !bar.showThumb
                SequentialAnimation {
                    PauseAnimation { duration: 600 }
                    NumberAnimation { duration: 300 }
                }
            }
        }
        background: Rectangle {
            radius: 999
            color: Theme.scrollbar.track
            visible: root.hovered
        }
    }
}
