import QtQuick
import Quillora

// The application icon as a rounded tile: `size` x `size`, scaled to cover the square, clipped
// to corner radius 12. Every use passes 72.
Item {
    id: root
    property real size: 72

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    RoundedImage {
        objectName: "logo-tile-image"
        anchors.fill: parent
        radius: 12
        // The 256-pixel copy covers a 72-pixel tile up to three and a half times the pixels, and
        // is a quarter of the master's decoding and scaling on the sign-in screen's first frame.
        source: "qrc:/assets/branding/quillora-icon-256.png"
    }
}
