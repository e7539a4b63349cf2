import QtQuick
import Quillora

// The timeline could not be read: the text (12 px) and, 12 px below, "Повторить".
Column {
    id: root
    property string text: ""
    signal retry()
    objectName: "message-timeline-failed"
    spacing: 12
    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.text
        font.pixelSize: 12
        lineHeight: Math.round(12 * 1.4)
        color: Theme.colors.textSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TextButton {
        objectName: "message-timeline-retry"
        anchors.horizontalCenter: parent.horizontalCenter
        label: "Повторить"
        onClicked: root.retry()
    }
}
