import QtQuick
import Quillora

// The actions of one invite: its title centred, then "Поделиться" (filled, when the link is
// known), "Отправить письмо ещё раз" (outlined, for an invite with an e-mail) and "Отозвать"
// (a text button in the danger colour); each closes the sheet with its name. Escape closes it
// with nothing chosen.
WorkspaceBottomSheet {
    id: sheet
    property string inviteId: ""
    property string title: ""
    property bool share: false
    property bool resend: false
    property bool revoke: false

    objectName: "invite-hold-sheet"
    Accessible.role: Accessible.Dialog
    Accessible.name: title
    Component.onCompleted: (share ? shareButton : resend ? resendButton : revokeButton).forceActiveFocus()

    AppText {
        width: parent.width
        text: sheet.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.colors.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    FlatButton {
        id: shareButton
        objectName: "hold-share-" + sheet.inviteId
        visible: sheet.share
        width: parent.width
        label: "Поделиться"
        glyph: 0xE156
        onClicked: sheet.finished("share")
    }
    WorkspaceOutlinedButton {
        id: resendButton
        objectName: "hold-resend-" + sheet.inviteId
        visible: sheet.resend
        width: parent.width
        label: "Отправить письмо ещё раз"
        glyph: 0xE10F
        onClicked: sheet.finished("resend")
    }
    TextButton {
        id: revokeButton
        objectName: "hold-revoke-" + sheet.inviteId
        visible: sheet.revoke
        width: parent.width
        label: "Отозвать"
        onClicked: sheet.finished("revoke")
        contentItem: AppText {
            text: "Отозвать"
            textStyle: Theme.typography.button
            color: Theme.colors.danger
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
