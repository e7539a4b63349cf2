import QtQuick
import Quillora

// Content of a modal: a card that closes with "done".
Rectangle {
    signal finished(var result)
    implicitWidth: 900
    implicitHeight: 160
    radius: 20
    color: Theme.colors.menuSurface
    AppText { anchors.centerIn: parent; text: "Содержимое" }
}
