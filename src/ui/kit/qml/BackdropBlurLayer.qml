import QtQuick
import Qt5Compat.GraphicalEffects

// The blur that BackdropBlur loads only where it can run: kept in a file of its own so that the
// effects module (and the shader compiler behind it) loads when a blur is first shown, not when
// a screen that might show one is compiled.
Item {
    id: blurred
    required property Item blurRoot
    // The blur shader takes at most 32 samples, so large sigmas blur a smaller copy
    // (sigma near 5 texels) that is scaled back up.
    readonly property real factor: Math.max(1, Math.ceil(blurRoot.sigma / 5))
    readonly property real texelSigma: blurRoot.sigma / factor
    readonly property real pad: Math.ceil(blurRoot.sigma * 3)
    readonly property point origin: blurRoot.mapToItem(blurRoot.source, 0, 0)
    readonly property size texels: Qt.size(Math.ceil((blurRoot.width + 2 * pad) / factor),
                                           Math.ceil((blurRoot.height + 2 * pad) / factor))

    layer.enabled: blurRoot.radius > 0
    layer.effect: OpacityMask { maskSource: mask }

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: blurRoot.radius
        visible: false
    }
    ShaderEffectSource {
        id: capture
        sourceItem: blurRoot.source
        sourceRect: Qt.rect(blurred.origin.x - blurred.pad, blurred.origin.y - blurred.pad,
                            blurRoot.width + 2 * blurred.pad, blurRoot.height + 2 * blurred.pad)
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
