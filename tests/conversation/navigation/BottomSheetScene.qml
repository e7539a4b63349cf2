import QtQuick
import Quillora

// A window-sized backdrop with one sheet along its bottom, as the pane modal places it; the
// sheet's source and properties come from the test.
Rectangle {
    id: scene
    property url source
    property var sheetProperties: ({})
    width: 1280
    height: 720
    color: Theme.colors.background
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.scrim
    }
    Loader {
        id: sheet
        objectName: "scene-sheet"
        width: Math.min(640, parent.width)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        height: item ? item.implicitHeight : 0
        focus: true
        Component.onCompleted: setSource(scene.source, scene.sheetProperties)
    }
}
