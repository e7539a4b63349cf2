import QtQuick
import Quillora

// The question before a guest invite is revoked: "Отозвать приглашение?", what happens, then
// "Отмена" (answers no) and "Отозвать" ("confirm-revoke-guest-invite": white on the danger
// colour, answers yes). Escape or a tap outside answers nothing, which changes nothing.
AppModal {
    id: question
    objectName: "guest-revoke-question"
    title: "Отозвать приглашение?"
    maxWidth: 420
    bodyHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 20
        AppText {
            width: parent.width
            text: "Оно перестанет работать сразу. Те, кто уже вошёл, останутся в группе."
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            FlatButton {
                objectName: "cancel-revoke-guest-invite"
                width: Math.max(112, implicitWidth)
                label: "Отмена"
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: question.finished(false)
            }
            FlatButton {
                objectName: "confirm-revoke-guest-invite"
                width: Math.max(112, implicitWidth)
                label: "Отозвать"
                backgroundColor: Theme.colors.danger
                foregroundColor: Theme.colors.onAccent
                onClicked: question.finished(true)
            }
        }
    }
}
