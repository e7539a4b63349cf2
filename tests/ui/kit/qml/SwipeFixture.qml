import QtQuick
import Quillora

// A swipe-back page over a list page, filling the window; `edgeWidth` as the test sets it.
Rectangle {
    id: root
    property real edgeWidth: 0
    property int backs: 0
    color: Theme.colors.background

    SwipeBackController { id: swipeController; objectName: "swipe-controller" }
    SwipeBack {
        objectName: "swipe"
        anchors.fill: parent
        controller: swipeController
        edgeWidth: root.edgeWidth
        onBack: root.backs += 1
        background: Rectangle {
            anchors.fill: parent
            color: Theme.colors.background
            AppText { x: 16; y: 16; text: "Список"; textStyle: Theme.typography.titleSmall }
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.colors.cardSurface
            AppText { x: 16; y: 16; text: "Страница"; textStyle: Theme.typography.titleSmall }
        }
    }
}
