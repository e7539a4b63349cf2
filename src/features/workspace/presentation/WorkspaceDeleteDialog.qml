import QtQuick
import Quillora

// The question before a workspace is deleted (key "workspace-delete-confirm"): "Удалить «name»?",
// who loses access, how long it can be undone, "Введите название, чтобы подтвердить", the name
// field (focused, the name as its hint) and the actions "Отмена" (answers false) and "Удалить"
// in the danger colour, enabled only while the typed name matches. Enter in the field confirms
// only then; Escape, the close button and a tap outside answer nothing (false).
AppModal {
    id: dialog
    property string name: ""
    property int memberCount: 0
    property int graceDays: 30

    objectName: "workspace-delete-confirm"
    title: form.title
    maxWidth: 460
    bodyHeight: column.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    WorkspaceDeleteForm {
        id: form
        name: dialog.name
        memberCount: dialog.memberCount
        graceDays: dialog.graceDays
    }
    Component.onCompleted: field.input.forceActiveFocus()

    Column {
        id: column
        width: parent.width
        spacing: 12
        AppText {
            objectName: "workspace-delete-first"
            width: parent.width
            text: form.firstParagraph
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppText {
            width: parent.width
            text: form.secondParagraph
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppText {
            width: parent.width
            text: "Введите название, чтобы подтвердить"
            font.pixelSize: 12
            color: Theme.colors.textTertiary
        }
        TextFieldControl {
            id: field
            objectName: "workspace-delete-name"
            width: parent.width
            hintText: dialog.name
            accessibleName: "Название пространства"
            onChanged: (text) => form.text = text
            onSubmitted: if (form.submit()) dialog.finished(true)
            KeyNavigation.tab: cancel
        }
        Flow {
            width: parent.width
            layoutDirection: Qt.RightToLeft
            spacing: 8
            FlatButton {
                id: submit
                objectName: "workspace-delete-submit"
                width: Math.max(112, implicitWidth)
                label: "Удалить"
                hasAction: form.confirmed
                backgroundColor: form.confirmed ? Theme.colors.danger : undefined
                foregroundColor: form.confirmed ? Theme.colors.onAccent : undefined
                onClicked: if (form.confirmed) dialog.finished(true)
            }
            TextButton {
                id: cancel
                objectName: "workspace-delete-cancel"
                label: "Отмена"
                KeyNavigation.tab: submit
                onClicked: dialog.finished(false)
            }
        }
    }
}
