import QtQuick
import Quillora

// A bot's new key, shown once: "Ключ для <name>", the selectable note and key, and "Сохранил".
// The key lives in this dialog only; it is dropped as the dialog closes.
AppModal {
    id: dialog
    property string key: ""

    maxWidth: 460
    bodyHeight: column.implicitHeight
    function close() {
        dialog.key = ""
        dialog.finished(null)
    }
    onDismissed: close()
    Keys.onEscapePressed: close()

    Column {
        id: column
        width: parent.width
        spacing: 20
        TextEdit {
            objectName: "bot-key-text"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.colors.textPrimary
            selectionColor: Theme.colors.accentSoft
            selectedTextColor: Theme.colors.textPrimary
            text: "Сохраните ключ сейчас — повторно он не показывается.\n\n" + dialog.key
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        FlatButton {
            objectName: "bot-key-done"
            anchors.right: parent.right
            width: Math.max(112, implicitWidth)
            label: "Сохранил"
            focus: true
            onClicked: dialog.close()
        }
    }
}
