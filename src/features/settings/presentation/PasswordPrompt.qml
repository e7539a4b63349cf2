import QtQuick
import Quillora

// "Подтвердите вход" before the account is deleted: the masked field "Пароль" (focused; Enter
// submits), "Отмена" and "Продолжить". Finishes with the text as typed, or null when cancelled;
// the field is emptied as the prompt closes.
AppModal {
    id: dialog
    title: "Подтвердите вход"
    maxWidth: 420
    bodyHeight: column.implicitHeight

    function submit() {
        const typed = field.controller.text
        field.controller.text = ""
        dialog.finished(typed)
    }
    function cancel() {
        field.controller.text = ""
        dialog.finished(null)
    }
    onDismissed: cancel()
    Keys.onEscapePressed: cancel()

    Column {
        id: column
        width: parent.width
        spacing: 20
        TextFormFieldControl {
            id: field
            width: parent.width
            fieldKey: "reauth-password"
            label: "Пароль"
            autofocus: true
            obscureText: true
            keyboardType: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onFieldSubmitted: dialog.submit()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            FlatButton {
                objectName: "reauth-cancel"
                width: Math.max(112, implicitWidth)
                label: "Отмена"
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: dialog.cancel()
            }
            FlatButton {
                objectName: "confirm-reauth"
                width: Math.max(112, implicitWidth)
                label: "Продолжить"
                onClicked: dialog.submit()
            }
        }
    }
}
