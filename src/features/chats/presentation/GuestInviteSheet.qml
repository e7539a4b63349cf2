import QtQuick
import Quillora

// The sheet of a new guest invite: "Пригласить гостя", the e-mail field ("guest-invite-email")
// with the kind line under it ("guest-invite-kind"), the note ("guest-invite-label", at most
// 120 code points) and "Создать приглашение" ("confirm-create-guest-invite"), enabled for an
// empty or plausible address; it closes with {email, label}, trimmed, none when blank. Enter
// in a field creates when enabled; Escape closes without creating.
WorkspaceBottomSheet {
    id: sheet
    property GuestInvitesViewModel panel: null
    property string email: ""
    property string note: ""
    readonly property bool ready: panel !== null && panel.ready(email)

    objectName: "guest-invite-sheet"
    Accessible.role: Accessible.Dialog
    Accessible.name: "Пригласить гостя"

    function submit() {
        if (!ready)
            return
        const address = email.trim()
        const label = note.trim()
        sheet.finished({ email: address.length > 0 ? address : null,
                         label: label.length > 0 ? label : null })
    }
    Component.onCompleted: emailField.input.forceActiveFocus()

    AppText {
        width: parent.width
        text: "Пригласить гостя"
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: Theme.colors.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    AppText {
        width: parent.width
        text: "Человек из другого пространства увидит только эту группу."
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TextFieldControl {
        id: emailField
        objectName: "guest-invite-email"
        width: parent.width
        hintText: "Почта — если нужно письмом"
        keyboardType: Qt.ImhEmailCharactersOnly
        onChanged: (text) => sheet.email = text
        onSubmitted: sheet.submit()
        KeyNavigation.tab: noteField
    }
    AppText {
        objectName: "guest-invite-kind"
        width: parent.width
        text: sheet.panel ? sheet.panel.kindLine(sheet.email) : ""
        font.pixelSize: 13
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TextFieldControl {
        id: noteField
        objectName: "guest-invite-label"
        width: parent.width
        hintText: "Для кого — заметка для себя"
        inputFilters: [CodePointLimit { maxCodePoints: 120 }]
        onChanged: (text) => sheet.note = text
        onSubmitted: sheet.submit()
        KeyNavigation.tab: create
    }
    Item { width: 1; height: 4 }
    FlatButton {
        id: create
        objectName: "confirm-create-guest-invite"
        width: parent.width
        label: "Создать приглашение"
        hasAction: sheet.ready
        onClicked: sheet.submit()
    }
}
