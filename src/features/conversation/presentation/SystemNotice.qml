import QtQuick
import Quillora

// What happened in the chat (someone joined, renamed it, pinned a message): the text centred
// (11 px) in a pill of radius 10 with 12 x 5 padding; 12 px below.
Item {
    id: root
    property string text: ""
    implicitHeight: pill.height + 12
    Rectangle {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(label.implicitWidth + 24, root.width)
        height: label.height + 10
        radius: 10
        color: Theme.colors.plateSurface
        AppText {
            id: label
            x: 12
            y: 5
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.text
            font.pixelSize: 11
            lineHeight: Math.round(11 * 1.4)
            color: Theme.colors.noticeText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
