import QtQuick
import Quillora

// What fills the window while the stored sign-in is still being restored, so the first frame is
// never empty: black, with the application icon centred at 96 x 96 (scaled to cover its square,
// smoothly filtered, hidden from accessibility services). No text, no progress, no controls.
Rectangle {
    id: root
    // Black in both themes: the icon's own backdrop, not a palette colour.
    color: Qt.rgba(0, 0, 0, 1)
    implicitWidth: 1280
    implicitHeight: 720

    RoundedImage {
        objectName: "startup-icon"
        anchors.centerIn: parent
        width: 96
        height: 96
        radius: 0
        // Clipped to itself (which changes nothing it draws): drawn with the pipeline state of
        // the sign-in screen's logo, which lies in a clipping view.
        clip: true
        source: "qrc:/assets/branding/quillora-icon-256.png"
        Accessible.ignored: true
    }
}
