import QtQuick

// The blur that BackdropBlur loads only where it can run. What lies beneath is captured once at a
// reduced size (a texel holds `factor` pixels each way, so the kernel stays within a few texels
// whatever the sigma), blurred across into a second texture of that size, and blurred down on
// screen, scaled back up by linear filtering, with the rounded corners cut out in the same pass.
// The shader is compiled at build time (shaders/backdrop_blur.frag).
Item {
    id: blurred
    required property Item blurRoot
    // The shader reads 5 pairs of texels each way: a sigma of up to 3 texels fits.
    readonly property real factor: Math.max(1, Math.ceil(blurRoot.sigma / 3))
    readonly property real texelSigma: blurRoot.sigma / factor
    readonly property real pad: Math.ceil(blurRoot.sigma * 3)
    readonly property point origin: blurRoot.mapToItem(blurRoot.source, 0, 0)
    readonly property real paddedWidth: blurRoot.width + 2 * pad
    readonly property real paddedHeight: blurRoot.height + 2 * pad
    readonly property size texels: Qt.size(Math.max(1, Math.ceil(paddedWidth / factor)),
                                           Math.max(1, Math.ceil(paddedHeight / factor)))
    readonly property string shader: "qrc:/Quillora/shaders/backdrop_blur.frag.qsb"
    // Whether this item or one above it clips what it draws.
    readonly property bool inClippingView: {
        for (let item = blurred; item; item = item.parent) {
            if (item.clip)
                return true
        }
        return false
    }

    ShaderEffectSource {
        id: capture
        sourceItem: blurRoot.source
        sourceRect: Qt.rect(blurred.origin.x - blurred.pad, blurred.origin.y - blurred.pad,
                            blurred.paddedWidth, blurred.paddedHeight)
        textureSize: blurred.texels
        live: true
        hideSource: false
        visible: false
        smooth: true
    }
    // Across, at the reduced size. Where the on-screen pass lies in a clipping view (it is drawn
    // with a scissor), this pass is clipped to its own size, which changes nothing it draws,
    // inside the item the next capture takes: both passes then share one pipeline state.
    Item {
        id: acrossRoot
        width: blurred.texels.width
        height: blurred.texels.height
        ShaderEffect {
            id: across
            anchors.fill: parent
            clip: blurred.inClippingView
            property var source: capture
            property vector2d direction: Qt.vector2d(1 / blurred.texels.width, 0)
            property real sigma: blurred.texelSigma
            property vector4d window: Qt.vector4d(0, 0, 1, 1)
            property size maskSize: Qt.size(0, 0)
            property real maskRadius: 0
            fragmentShader: blurred.shader
        }
    }
    ShaderEffectSource {
        id: acrossTexture
        sourceItem: acrossRoot
        textureSize: blurred.texels
        hideSource: true
        visible: false
        smooth: true
    }
    // Down, on screen: the padded texture read over the part the item covers.
    ShaderEffect {
        anchors.fill: parent
        property var source: acrossTexture
        property vector2d direction: Qt.vector2d(0, 1 / blurred.texels.height)
        property real sigma: blurred.texelSigma
        property vector4d window: Qt.vector4d(blurred.pad / blurred.paddedWidth,
                                              blurred.pad / blurred.paddedHeight,
                                              blurRoot.width / blurred.paddedWidth,
                                              blurRoot.height / blurred.paddedHeight)
        property size maskSize: Qt.size(blurRoot.width, blurRoot.height)
        property real maskRadius: Math.min(blurRoot.radius, blurRoot.width / 2,
                                           blurRoot.height / 2)
        fragmentShader: blurred.shader
    }
}
