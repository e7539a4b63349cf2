import QtQuick
import Quillora

// A failed load: the message centred, 12 px, and the filled "Повторить" with a refresh icon.
Column {
    id: failure
    property string message: ""
    property string key: ""
    signal retry()

    spacing: 12
    AppText {
        width: failure.width
        horizontalAlignment: Text.AlignHCenter
        text: failure.message
        textFormat: Text.PlainText
        color: Theme.colors.textSecondary
        wrapMode: Text.Wrap
    }
    FlatButton {
        objectName: failure.key
        anchors.horizontalCenter: parent.horizontalCenter
        label: "Повторить"
        glyph: 0xE145
        backgroundColor: Theme.colors.accent
        foregroundColor: Theme.colors.onAccent
        onClicked: failure.retry()
    }
}
