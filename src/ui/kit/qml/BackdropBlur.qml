import QtQuick
import QtQuick.Window
import Quillora

// A Gaussian blur of what `source` draws beneath this item (the nav bar's backdrop, the glass
// and field surfaces). `source` must not contain this item. Where the scene graph cannot run
// shaders (the software backend) it draws nothing: the control keeps its fill without blur.
Item {
    id: root
    property Item source: null
    property real sigma: 4
    // Corner radius of the blurred area.
    property real radius: 0
    readonly property bool active: source !== null && width > 0 && height > 0
                                   && GraphicsInfo.api !== GraphicsInfo.Software
                                   && GraphicsInfo.api !== GraphicsInfo.Unknown

    Loader {
        anchors.fill: parent
        active: root.active
        // Relative to this file; the layer is created only once the blur can run.
        Component.onCompleted: setSource("BackdropBlurLayer.qml", { "blurRoot": root })
    }
}
