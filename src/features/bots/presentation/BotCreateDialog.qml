import QtQuick
import Quillora

// "Новый бот": the form field "Название" (focused, one line, at most `nameLimit` characters;
// Enter does not submit), "Отмена" and "Создать", which Tab reaches. Finishes with the typed
// name (the pane trims it), or null when cancelled.
AppModal {
    id: dialog
    property int nameLimit: 100

    title: "Новый бот"
    maxWidth: 420
    bodyHeight: column.implicitHeight
    onDismissed: dialog.finished(null)
    Keys.onEscapePressed: dialog.finished(null)

    Column {
        id: column
        width: parent.width
        spacing: 20
        TextFormFieldControl {
            id: field
            width: parent.width
            fieldKey: "bot-name"
            label: "Название"
            autofocus: true
            inputFilters: [CodePointLimit { maxCodePoints: dialog.nameLimit }]
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            FlatButton {
                objectName: "bot-create-cancel"
                width: Math.max(112, implicitWidth)
                label: "Отмена"
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: dialog.finished(null)
            }
            FlatButton {
                objectName: "bot-create-submit"
                width: Math.max(112, implicitWidth)
                label: "Создать"
                onClicked: dialog.finished(field.controller.text)
            }
        }
    }
}
