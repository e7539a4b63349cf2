import QtQuick
import QtQuick.Templates as T
import Quillora

// The full-window photo viewer over a black 87 % barrier ("Закрыть просмотр"), fading in over
// 160 ms. The picture fits the window and zooms between 0.8 and 6 by wheel, touchpad pinch,
// + and −, a double click (2.5 around the point, and back); a zoomed picture pans by drag, a
// fitted one closes when dragged down far or fast enough. A click beside the picture closes it
// 150 ms later unless the pointer moved. Top bar: close, title, save (Ctrl+S); the notice of a
// save shows at the bottom. Escape closes. As a gallery page (`paged`) it draws no barrier and
// asks the gallery to close instead.
FocusScope {
    id: page
    property PhotoViewerViewModel viewer: null
    property bool paged: false
    signal finished(var result)
    signal closeRequested()

    // The interactive view's transformation: scale `zoom`, then move by (panX, panY).
    property real zoom: 1
    property real panX: 0
    property real panY: 0
    property real dragOffset: 0
    readonly property bool fitted: viewer ? viewer.isFitted(zoom) : zoom < 1.01
    readonly property bool pictureShown: photo.status === Image.Ready && viewer !== null
                                         && viewer.failure.length === 0

    implicitWidth: 1280
    implicitHeight: 720
    focus: true
    opacity: 0
    Component.onCompleted: {
        opacity = 1
        if (viewer)
            viewer.load()
        forceActiveFocus()
    }
    Behavior on opacity {
        enabled: !page.paged && !Kit.disableAnimations
        NumberAnimation { duration: 160 }
    }

    function close() {
        closeTimer.stop()
        if (paged)
            closeRequested()
        else
            finished(null)
    }
    function save() {
        if (viewer && viewer.canSave) {
            const corner = page.mapToGlobal(0, 0)
            viewer.save(Qt.rect(corner.x, corner.y, page.width, page.height))
        }
    }
    // Zooms to `target` keeping the window point (px, py) in place.
    function zoomAround(target, px, py) {
        const next = viewer ? viewer.clampZoom(target) : target
        panX = px - (px - panX) * next / zoom
        panY = py - (py - panY) * next / zoom
        zoom = next
        if (zoom <= 1.0001 && zoom >= 0.9999) {
            panX = 0
            panY = 0
        }
    }
    function fit() {
        zoomAnimation.stop()
        zoom = 1
        panX = 0
        panY = 0
    }
    function animateTo(targetZoom, targetX, targetY) {
        zoomAnimation.stop()
        zoomTo.to = targetZoom
        panXTo.to = targetX
        panYTo.to = targetY
        zoomAnimation.start()
    }
    // The picture's laid-out rectangle in the page, after zoom and pan.
    function pictureRect() {
        const w = photo.paintedWidth, h = photo.paintedHeight
        const left = (photo.width - w) / 2, top = (photo.height - h) / 2
        return Qt.rect(left * zoom + panX, top * zoom + panY + dragOffset, w * zoom, h * zoom)
    }

    Keys.onEscapePressed: page.close()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_S && (event.modifiers & Qt.ControlModifier)) {
            page.save(); event.accepted = true
        } else if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) {
            page.zoomAround(page.zoom * 1.25, page.width / 2, page.height / 2); event.accepted = true
        } else if (event.key === Qt.Key_Minus) {
            page.zoomAround(page.zoom / 1.25, page.width / 2, page.height / 2); event.accepted = true
        } else if (event.key === Qt.Key_0) {
            page.fit(); event.accepted = true
        }
    }

    ParallelAnimation {
        id: zoomAnimation
        NumberAnimation { id: zoomTo; target: page; property: "zoom"; duration: 180
            easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOutCubic }
        NumberAnimation { id: panXTo; target: page; property: "panX"; duration: 180
            easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOutCubic }
        NumberAnimation { id: panYTo; target: page; property: "panY"; duration: 180
            easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOutCubic }
    }

    // The barrier: closes the viewer when clicked where the picture area lets it through.
    Rectangle {
        objectName: "photo-viewer-barrier"
        anchors.fill: parent
        visible: !page.paged
        color: Qt.rgba(0, 0, 0, 0.87)
        Accessible.role: Accessible.Button
        Accessible.name: "Закрыть просмотр"
        Accessible.onPressAction: page.close()
    }

    // The picture area: the whole window, moved down and faded by a closing drag.
    Item {
        id: area
        width: parent.width
        height: parent.height
        y: page.dragOffset
        opacity: page.viewer ? page.viewer.dragOpacity(page.dragOffset) : 1

        ProgressSpinner {
            objectName: "photo-viewer-spinner"
            anchors.centerIn: parent
            visible: page.viewer !== null && page.viewer.loading
            width: 26
            height: 26
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        AppText {
            objectName: "photo-viewer-failure"
            anchors.fill: parent
            anchors.margins: 32
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyMedium
            font.pixelSize: 14
            color: Theme.colors.textSecondary
            text: page.viewer ? page.viewer.failure : ""
        }
        Image {
            id: photo
            objectName: "photo-viewer-picture"
            width: area.width
            height: area.height
            visible: page.pictureShown
            asynchronous: true
            cache: false
            smooth: true
            mipmap: true
            fillMode: Image.PreserveAspectFit
            source: page.viewer && page.viewer.hasBytes ? page.viewer.pictureSource() : ""
            onStatusChanged: if (status === Image.Error && page.viewer) page.viewer.pictureUndecodable()
            transform: [
                Scale { xScale: page.zoom; yScale: page.zoom },
                Translate { x: page.panX; y: page.panY }
            ]
        }

    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point pressAt: Qt.point(0, 0)
        property bool pressed_: false
        property real lastY: 0
        property real lastTime: 0
        property real speed: 0
        property bool draggingDown: false
        property real moved: 0

        onPressed: (mouse) => {
            closeTimer.stop()
            zoomAnimation.stop()
            pressAt = Qt.point(mouse.x, mouse.y)
            lastX = mouse.x
            pressed_ = true
            lastY = mouse.y
            lastTime = Date.now()
            speed = 0
            moved = 0
            draggingDown = page.fitted && page.pictureShown
        }
        onPositionChanged: (mouse) => {
            if (!pressed_)
                return
            moved = Math.max(moved, Math.hypot(mouse.x - pressAt.x, mouse.y - pressAt.y))
            const now = Date.now()
            const dy = mouse.y - lastY
            if (now > lastTime)
                speed = dy / (now - lastTime) * 1000
            if (draggingDown && page.fitted) {
                page.dragOffset = page.viewer ? page.viewer.dragOffset(page.dragOffset, dy) : 0
            } else if (!page.fitted) {
                page.panX += mouse.x - pointer.lastX
                page.panY += dy
            }
            lastY = mouse.y
            lastX = mouse.x
            lastTime = now
        }
        property real lastX: 0
        onReleased: (mouse) => {
            const wasPressed = pressed_
            pressed_ = false
            if (page.dragOffset > 0) {
                if (page.viewer && page.viewer.dragCloses(page.dragOffset, speed)) {
                    page.close()
                    return
                }
                page.dragOffset = 0
                return
            }
            if (!wasPressed)
                return
            const r = page.pictureRect()
            const beside = page.pictureShown && r.width > 0 && r.height > 0
                           && !(mouse.x >= r.x && mouse.x <= r.x + r.width
                                && mouse.y >= r.y && mouse.y <= r.y + r.height)
            if (page.viewer && page.viewer.clickCloses(moved, beside))
                closeTimer.restart()
        }
        onDoubleClicked: (mouse) => {
            closeTimer.stop()
            if (!page.pictureShown)
                return
            if (page.fitted)
                page.animateTo(2.5, -1.5 * mouse.x, -1.5 * mouse.y)
            else
                page.animateTo(1, 0, 0)
        }
        onWheel: (wheel) => {
            if (!page.pictureShown)
                return
            const factor = wheel.angleDelta.y > 0 ? 1.1 : (wheel.angleDelta.y < 0 ? 1 / 1.1 : 1)
            page.zoomAround(page.zoom * factor, wheel.x, wheel.y)
        }
    }
    PinchHandler {
        id: pinch
        target: null
        property real previous: 1
        onActiveChanged: previous = 1
        onUpdated: {
            if (!active || !page.pictureShown)
                return
            page.zoomAround(page.zoom * activeScale / previous, centroid.position.x,
                            centroid.position.y)
            previous = activeScale
        }
    }

    Timer {
        id: closeTimer
        interval: 150
        onTriggered: page.close()
    }

    // The top bar, over the picture.
    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.54) }
            GradientStop { position: 1; color: "transparent" }
        }
        MediaIconButton {
            id: closeButton
            objectName: "photo-viewer-close"
            x: 8
            y: 8
            glyph: 0xE1B2
            tooltip: "Закрыть"
            onClicked: page.close()
        }
        AppText {
            objectName: "photo-viewer-title"
            anchors.left: closeButton.right
            anchors.leftMargin: 8
            anchors.right: saveButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: closeButton.verticalCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyMedium
            font.pixelSize: 14
            font.weight: Font.Medium
            color: "white"
            text: page.viewer ? page.viewer.title : ""
            // A screen reader says which picture is shown (the gallery's pages change it).
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MediaIconButton {
            id: saveButton
            objectName: "photo-viewer-save"
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: 8
            glyph: 0xE14D
            tooltip: "Сохранить"
            enabled: page.viewer !== null && page.viewer.canSave
            busy: page.viewer !== null && page.viewer.saving
            onClicked: page.save()
        }
    }

    // The notice of the last save.
    Rectangle {
        objectName: "photo-viewer-notice"
        visible: noticeText.text.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(noticeText.implicitWidth + 32, page.width - 32)
        height: noticeText.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.72)
        Accessible.role: Accessible.StaticText
        Accessible.name: noticeText.text
        AppText {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width - 64)
            elide: Text.ElideMiddle
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodySmall
            font.pixelSize: 12
            color: "white"
            text: page.viewer ? page.viewer.notice : ""
        }
    }
}
