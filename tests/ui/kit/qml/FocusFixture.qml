import QtQuick
import Quillora

// A button that holds the keyboard focus, under the overlay layer of the engine's Kit, which is
// loaded in a focus scope of its own as the window loads it.
Rectangle {
    color: Theme.colors.background
    FlatButton {
        objectName: "opener"
        x: 20
        y: 20
        width: 200
        label: "Открыть"
    }
    Loader {
        anchors.fill: parent
        sourceComponent: OverlayLayer { animated: false }
    }
}
