import QtQuick
import Quillora

// A 1 px line across the width, fading from transparent to `border` in the middle and back.
Rectangle {
    implicitWidth: 100
    implicitHeight: 1
    height: 1
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "transparent" }
        GradientStop { position: 0.5; color: Theme.colors.border }
        GradientStop { position: 1.0; color: "transparent" }
    }
}
