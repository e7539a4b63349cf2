import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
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

    clip: radius <= 0

    Loader {
        anchors.fill: parent
        active: root.active
        sourceComponent: Item {
            id: blurred
            // The blur shader takes at most 32 samples, so large sigmas blur a smaller copy
            // (sigma near 5 texels) that is scaled back up.
            readonly property real factor: Math.max(1, Math.ceil(root.sigma / 5))
            readonly property real texelSigma: root.sigma / factor
            readonly property real pad: Math.ceil(root.sigma * 3)
            readonly property point origin: root.mapToItem(root.source, 0, 0)
            readonly property size texels: Qt.size(Math.ceil((root.width + 2 * pad) / factor),
                                                   Math.ceil((root.height + 2 * pad) / factor))

            layer.enabled: root.radius > 0
            layer.effect: OpacityMask { maskSource: mask }

            Rectangle {
                id: mask
                anchors.fill: parent
                radius: root.radius
                visible: false
            }
            ShaderEffectSource {
                id: capture
                sourceItem: root.source
                sourceRect: Qt.rect(blurred.origin.x - blurred.pad, blurred.origin.y - blurred.pad,
                                    root.width + 2 * blurred.pad, root.height + 2 * blurred.pad)
                textureSize: blurred.texels
                live: true
                hideSource: false
                visible: false
                smooth: true
            }
            GaussianBlur {
                x: -blurred.pad
                y: -blurred.pad
                width: blurred.texels.width
                height: blurred.texels.height
                transform: Scale { xScale: blurred.factor; yScale: blurred.factor }
                source: capture
                deviation: blurred.texelSigma
                radius: Math.min(16, Math.ceil(blurred.texelSigma * 3))
                samples: 2 * radius + 1
            }
        }
    }
}
