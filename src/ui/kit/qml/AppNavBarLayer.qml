import QtQuick
import Quillora

// A screen's body under its navigation bar: the body fills the layer and runs beneath the bar
// (pad its scrolling content by `bar.extent`); the bar sits on top and blurs the body.
Item {
    id: navLayer
    property Item bar: null
    property Item body: null

    function place() {
        if (body) {
            body.parent = navLayer
            body.anchors.fill = navLayer
            body.z = 0
        }
        if (bar) {
            bar.parent = navLayer
            bar.anchors.left = navLayer.left
            bar.anchors.right = navLayer.right
            bar.anchors.top = navLayer.top
            bar.z = 1
            if (bar.backdropSource === null)
                bar.backdropSource = body
        }
    }
    onBarChanged: place()
    onBodyChanged: place()
    Component.onCompleted: place()
}
