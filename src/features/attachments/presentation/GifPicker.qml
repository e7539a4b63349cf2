import QtQuick
import Quillora

// The desktop GIF picker: over the whole window a backdrop that closes it with none when
// tapped ("Закрыть"), and the panel on a raised surface 460 × 420 ("gif-picker-panel") with
// its right edge on the anchor's right edge and its bottom 12 px above the anchor, at least
// 12 px from the window's edges. The place is worked out again after every frame from the
// anchor, so the popover follows its button while the window changes.
Item {
    id: picker
    property QtObject store: null
    // A GifPickerAnchor: place(windowWidth, windowHeight) gives the panel's top-left corner.
    property QtObject anchor: null
    readonly property alias panel: panel
    signal finished(var result)
    signal dismissed()

    implicitWidth: 460
    implicitHeight: 420

    function place() {
        if (!anchor || width <= 0)
            return
        var at = anchor.place(width, height)
        // Only a changed place moves the surface.
        if (surface.x !== at.x)
            surface.x = at.x
        if (surface.y !== at.y)
            surface.y = at.y
    }
    onWidthChanged: place()
    onHeightChanged: place()
    Component.onCompleted: {
        place()
        panel.forceActiveFocus()
    }
    Connections {
        target: picker.Window.window
        function onFrameSwapped() { picker.place() }
    }

    MouseArea {
        objectName: "gif-picker-backdrop"
        anchors.fill: parent
        onClicked: picker.dismissed()
        Accessible.role: Accessible.Button
        Accessible.name: "Закрыть"
        Accessible.onPressAction: picker.dismissed()
    }

    AppSurface {
        id: surface
        objectName: "gif-picker-panel"
        width: 460
        height: 420
        radius: 16
        color: Theme.colors.menuSurface
        borderColor: Theme.colors.border
        borderWidth: 1
        shadows: [{ color: Qt.rgba(0, 0, 0, 0.2), dx: 0, dy: 6, blur: 18, spread: 0 }]
        clipContent: true

        // Taps on the surface stay on it.
        MouseArea { anchors.fill: parent; Accessible.ignored: true }
        GifPanel {
            id: panel
            anchors.fill: parent
            store: picker.store
            focus: true
            onPicked: (gif) => picker.finished(gif)
        }
    }
}
