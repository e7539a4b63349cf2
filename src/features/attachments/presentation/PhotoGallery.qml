import QtQuick
import Quillora

// An album's gallery over a black 87 % barrier ("Закрыть просмотр"), fading in over 160 ms: a
// horizontal pager, one full-window page per item, starting at the tapped one. A picture's page
// is a viewer with its own download and zoom; a video's page is the player. Left and Right page,
// Escape closes.
FocusScope {
    id: root
    property PhotoGalleryModel gallery: null
    signal finished(var result)

    implicitWidth: 1280
    implicitHeight: 720
    focus: true
    opacity: 0
    Component.onCompleted: {
        opacity = 1
        pager.forceActiveFocus()
    }
    Behavior on opacity {
        enabled: !Kit.disableAnimations
        NumberAnimation { duration: 160 }
    }

    function close() { finished(null) }
    function page(step) {
        if (!gallery)
            return
        pager.currentIndex = gallery.clampPage(pager.currentIndex + step)
    }

    Rectangle {
        objectName: "photo-viewer-barrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.87)
        Accessible.role: Accessible.Button
        Accessible.name: "Закрыть просмотр"
        Accessible.onPressAction: root.close()
    }

    ListView {
        id: pager
        objectName: "photo-gallery-pager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: Kit.disableAnimations ? 0 : 220
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        model: root.gallery ? root.gallery.pages : []
        currentIndex: root.gallery ? root.gallery.start : 0
        focus: true
        keyNavigationEnabled: false
        cacheBuffer: 0
        Keys.onLeftPressed: root.page(-1)
        Keys.onRightPressed: root.page(1)
        Keys.onEscapePressed: root.close()
        Accessible.role: Accessible.List
        Accessible.name: "Альбом"

        delegate: Loader {
            id: slot
            required property var modelData
            required property int index
            objectName: "photo-gallery-page-" + modelData.id
            width: pager.width
            height: pager.height
            focus: ListView.isCurrentItem
            sourceComponent: modelData.video ? videoPage : photoPage

            Component {
                id: photoPage
                PhotoViewer {
                    paged: true
                    viewer: slot.modelData.viewer
                    onCloseRequested: root.close()
                    Keys.onLeftPressed: root.page(-1)
                    Keys.onRightPressed: root.page(1)
                }
            }
            Component {
                id: videoPage
                VideoPlayerScreen {
                    paged: true
                    player: slot.modelData.player
                    onCloseRequested: root.close()
                    Keys.onLeftPressed: root.page(-1)
                    Keys.onRightPressed: root.page(1)
                }
            }
        }
    }
}
