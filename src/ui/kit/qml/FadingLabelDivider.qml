import QtQuick
import Quillora

// Fading lines on both sides of the word "или".
Item {
    implicitWidth: 240
    implicitHeight: word.implicitHeight

    FadingDivider {
        anchors.left: parent.left
        anchors.right: word.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }
    AppText {
        id: word
        anchors.centerIn: parent
        text: "или"
        textStyle: Theme.typography.metaSecondary
    }
    FadingDivider {
        anchors.left: word.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
