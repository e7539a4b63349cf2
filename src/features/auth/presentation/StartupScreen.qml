import QtQuick
import Quillora

// What fills the window while the stored sign-in is still being restored, so the first frame is
// never empty: black, with the application icon centred at 96 x 96 (scaled to cover its square,
// smoothly filtered, hidden from accessibility services). No text, no progress, no controls.
Rectangle {
    id: root
    // Black in both themes: the icon's own backdrop, not a palette colour.
    color: Qt.rgba(0, 0, 0, 1)
    // Clipped to itself (it fills the window, so nothing drawn changes): drawn with the pipeline
    // states of the sign-in screen, which lies in clipping views.
    clip: true
    implicitWidth: 1280
    implicitHeight: 720

    RoundedImage {
        objectName: "startup-icon"
        anchors.centerIn: parent
        width: 96
        height: 96
        radius: 0
        source: "qrc:/assets/branding/quillora-icon-256.png"
        Accessible.ignored: true
    }
}
