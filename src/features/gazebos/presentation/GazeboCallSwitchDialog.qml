import QtQuick
import Quillora

// The question before the running call is given up for another gazebo: "Сменить звонок?", the
// body with both titles, "Отмена" (a text button, answers false) and the filled "Выйти и
// подключиться" (answers true). It opens with the focus on "Отмена"; Escape, the close button
// and a tap outside answer nothing, which the caller takes as false.
AppModal {
    id: dialog
    property string message: ""
    property string cancelLabel: GazeboStrings.texts.invitationCancel
    property string confirmLabel: GazeboStrings.texts.invitationLeaveAndJoin

    objectName: "gazebo-invitation-switch-dialog"
    title: GazeboStrings.texts.invitationLeaveAndJoinTitle
    maxWidth: 420
    bodyHeight: column.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Component.onCompleted: cancel.forceActiveFocus()

    Column {
        id: column
        width: parent.width
        spacing: 20
        AppText {
            objectName: "gazebo-invitation-switch-message"
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
        }
        Flow {
            anchors.right: parent.right
            layoutDirection: Qt.RightToLeft
            width: parent.width
            spacing: 8
            FlatButton {
                id: confirm
                objectName: "gazebo-invitation-switch-confirm"
                width: Math.min(parent.width, Math.max(112, implicitWidth))
                label: dialog.confirmLabel
                KeyNavigation.backtab: cancel
                onClicked: dialog.finished(true)
            }
            TextButton {
                id: cancel
                objectName: "gazebo-invitation-switch-cancel"
                label: dialog.cancelLabel
                KeyNavigation.tab: confirm
                onClicked: dialog.finished(false)
            }
        }
    }
}
