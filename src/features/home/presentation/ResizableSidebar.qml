import QtQuick
import Quillora

// The sidebar whose right edge is dragged to change its width: a box exactly `sidebarWidth`
// wide ("resizable-sidebar") holding the content, a 1 px divider along its right edge drawn in
// front of the content, and over that edge the 8 px drag handle ("sidebar-resize-handle") with
// the left-right resize pointer. Every drag step reports `resized` with the width plus the
// movement, clamped to `minimumWidth` … `maximumWidth`; the sidebar remembers nothing itself and
// draws the width its owner passes back. The handle takes focus from the keyboard: Left and
// Right move the edge by 8 px.
//
//     ResizableSidebar { sidebarWidth: home.shownSidebarWidth; maximumWidth: home.sidebarMaximum
//                        onResized: (width) => home.sidebarWidth = width; ChatList { ... } }
Item {
    id: root
    default property alias content: body.data
    property real sidebarWidth: 320
    property real minimumWidth: HomeRules.sidebarMinimum
    property real maximumWidth: 440
    signal resized(real width)

    objectName: "resizable-sidebar"
    width: sidebarWidth
    implicitWidth: sidebarWidth

    function step(dx) {
        root.resized(HomeRules.sidebarDragWidth(root.sidebarWidth, dx, root.minimumWidth,
                                                root.maximumWidth))
    }

    Item {
        id: body
        anchors.fill: parent
    }
    Rectangle {
        objectName: "sidebar-divider"
        z: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.colors.border
    }
    Item {
        id: handle
        objectName: "sidebar-resize-handle"
        z: 2
        width: HomeRules.resizeHandleWidth
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        activeFocusOnTab: true
        Accessible.role: Accessible.Slider
        Accessible.name: "Ширина боковой панели"
        Accessible.focusable: true
        Accessible.onIncreaseAction: root.step(8)
        Accessible.onDecreaseAction: root.step(-8)
        Keys.onLeftPressed: root.step(-8)
        Keys.onRightPressed: root.step(8)

        HoverHandler { cursorShape: Qt.SplitHCursor }
        DragHandler {
            id: drag
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            cursorShape: Qt.SplitHCursor
            property real reported: 0
            onActiveChanged: reported = 0
            onTranslationChanged: {
                if (!active)
                    return
                const dx = translation.x - reported
                reported = translation.x
                root.step(dx)
            }
        }
        FocusRing {
            shown: handle.activeFocus
            controlRadius: 2
        }
    }
}
