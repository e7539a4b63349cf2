import QtQuick
import Quillora

// The sheet of a new invite link: "Новая ссылка", the e-mail field with the kind line under
// it, the label field (at most 120 code points) and "Создать приглашение", enabled for an
// empty or plausible e-mail; it closes with {email, label}, trimmed, none when empty. Enter in
// a field creates when enabled; Escape closes without creating.
WorkspaceBottomSheet {
    id: sheet
    objectName: "invite-create-sheet"
    Accessible.role: Accessible.Dialog
    Accessible.name: "Новая ссылка"

    InviteCreateForm { id: form }
    function submit() {
        if (form.canCreate)
            sheet.finished(form.result())
    }
    Component.onCompleted: email.input.forceActiveFocus()

    AppText {
        width: parent.width
        text: "Новая ссылка"
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: Theme.colors.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    TextFieldControl {
        id: email
        objectName: "invite-email"
        width: parent.width
        hintText: "Почта — если нужно письмом"
        keyboardType: Qt.ImhEmailCharactersOnly
        onChanged: (text) => form.email = text
        onSubmitted: sheet.submit()
        KeyNavigation.tab: label
    }
    AppText {
        objectName: "invite-kind"
        width: parent.width
        text: form.kindLine
        font.pixelSize: 13
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TextFieldControl {
        id: label
        objectName: "invite-label"
        width: parent.width
        hintText: "Для чего эта ссылка — заметка для себя"
        inputFilters: [CodePointLimit { maxCodePoints: form.labelLimit }]
        onChanged: (text) => form.label = text
        onSubmitted: sheet.submit()
        KeyNavigation.tab: create
    }
    Item { width: 1; height: 4 }
    FlatButton {
        id: create
        objectName: "confirm-create-invite"
        width: parent.width
        label: "Создать приглашение"
        hasAction: form.canCreate
        onClicked: sheet.submit()
    }
}
