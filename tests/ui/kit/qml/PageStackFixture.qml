import QtQuick
import Quillora

// A route page under the page stack view, filling the window; the stack's host is the test's.
Rectangle {
    id: root
    color: Theme.colors.background

    PageStackView {
        objectName: "stack"
        anchors.fill: parent
        host: pagesHost
        initialItem: Rectangle {
            objectName: "route"
            color: Theme.colors.background
            AppText { x: 16; y: 16; text: "Маршрут"; textStyle: Theme.typography.titleSmall }
        }
    }
}
