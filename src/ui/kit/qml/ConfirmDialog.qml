import QtQuick
import Quillora

// A confirmation in the modal frame: the message, then cancel and confirm (danger-filled when
// destructive). Finishes with true when confirmed, false when cancelled.
AppModal {
    id: dialog
    property string message: ""
    property string confirmLabel: "Подтвердить"
    property string cancelLabel: "Отмена"
    property bool destructive: false

    maxWidth: 420
    bodyHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 20
        AppText {
            width: parent.width
            text: dialog.message
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
            visible: text.length > 0
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            FlatButton {
                objectName: "confirm-cancel"
                width: Math.max(112, implicitWidth)
                label: dialog.cancelLabel
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: dialog.finished(false)
            }
            FlatButton {
                objectName: "confirm-accept"
                width: Math.max(112, implicitWidth)
                label: dialog.confirmLabel
                backgroundColor: dialog.destructive ? Theme.colors.danger : undefined
                foregroundColor: dialog.destructive ? Theme.colors.onAccent : undefined
                onClicked: dialog.finished(true)
            }
        }
    }
}
