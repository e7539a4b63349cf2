import QtQuick
import Quillora

// A day's divider: a 1 px line, the label (11 px) with 12 px on each side, a 1 px line; 12 px
// below.
Item {
    id: root
    property string label: ""
    implicitHeight: labelText.height + 12
    Rectangle {
        anchors.left: parent.left
        anchors.right: labelText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: labelText.verticalCenter
        height: 1
        color: Theme.colors.border
    }
    AppText {
        id: labelText
        objectName: "day-divider"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 11
        lineHeight: Math.round(11 * 1.4)
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        anchors.left: labelText.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: labelText.verticalCenter
        height: 1
        color: Theme.colors.border
    }
}
