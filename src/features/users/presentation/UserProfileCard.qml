import QtQuick
import Quillora

// A colleague's card (key "user-profile-card"), at most 360 wide: 20 inside, radius 20, the
// control fill with a 1 px divider border. With a person: the 88 avatar (initials on the fixed
// blue until the picture loads), the name (20 px semibold, two lines), job title, about text,
// the selectable e-mail, the stale note after a failed read, "Написать" when the caller gave a
// message action, and "Закрыть". Without one: an icon, the loading, gone or error line and
// "Закрыть". "Написать" closes with "message" (the caller then runs its action); everything
// else closes without a result. `model` is a UserProfileCardModel.
Item {
    id: card
    property QtObject model: null
    readonly property bool hasUser: model !== null && model.hasUser
    readonly property var user: model ? model.user : null
    signal finished(var result)
    signal dismissed()

    objectName: "user-profile-card"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 40
    Accessible.role: Accessible.Dialog
    Accessible.name: hasUser ? user.title : "Профиль"

    Component.onCompleted: (message.visible ? message : card.closeButton).forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Theme.colors.hoverSurface
        border.width: 1
        border.color: Theme.colors.border
    }

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 0

        // --- without a person
        Icon {
            visible: !card.hasUser
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: card.model && card.model.gone ? 0xE1A3 /* user-x */ : 0xE19F /* user */
            size: 26
            color: Theme.colors.textMuted
        }
        Item { visible: !card.hasUser; width: 1; height: 12 }
        AppText {
            objectName: "user-profile-unavailable"
            visible: !card.hasUser
            width: parent.width
            text: card.model ? card.model.unavailableText : ""
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // --- with a person
        AuthenticatedAvatar {
            objectName: "user-profile-avatar"
            visible: card.hasUser
            anchors.horizontalCenter: parent.horizontalCenter
            size: 88
            avatarUrl: card.hasUser ? card.user.avatarUrl : ""
            name: card.hasUser ? card.user.title : ""
            color: "#4F7BD9"
            Accessible.ignored: true
        }
        Item { visible: card.hasUser; width: 1; height: 14 }
        AppText {
            objectName: "user-profile-name"
            visible: card.hasUser
            width: parent.width
            text: card.hasUser ? card.user.title : ""
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            lineHeight: Math.round(20 * 1.25)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { visible: jobTitle.visible; width: 1; height: 4 }
        AppText {
            id: jobTitle
            objectName: "user-profile-job-title"
            visible: card.hasUser && card.user.jobTitle.length > 0
            width: parent.width
            text: card.hasUser ? card.user.jobTitle : ""
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { visible: about.visible; width: 1; height: 8 }
        AppText {
            id: about
            objectName: "user-profile-about"
            visible: card.hasUser && card.user.about.length > 0
            width: parent.width
            text: card.hasUser ? card.user.about : ""
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { visible: email.visible; width: 1; height: 8 }
        TextEdit {
            id: email
            objectName: "user-profile-email"
            visible: card.hasUser && card.user.email.length > 0
            width: parent.width
            text: card.hasUser ? card.user.email : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            color: Theme.colors.textPrimary
            selectionColor: Theme.colors.accentSoft
            selectedTextColor: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 13
            horizontalAlignment: TextEdit.AlignHCenter
            wrapMode: TextEdit.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { visible: stale.visible; width: 1; height: 8 }
        AppText {
            id: stale
            objectName: "user-profile-stale"
            visible: card.hasUser && card.model.staleNote.length > 0
            width: parent.width
            text: card.model ? card.model.staleNote : ""
            font.pixelSize: 12
            lineHeight: Math.round(12 * 1.4)
            color: Theme.colors.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { width: 1; height: 16 }
        FlatButton {
            id: message
            objectName: "user-profile-message"
            visible: card.hasUser && card.model.canMessage
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Написать"
            glyph: 0xE117 // message-square
            KeyNavigation.tab: card.closeButton
            onClicked: card.finished("message")
        }
        Item { visible: message.visible; width: 1; height: 4 }
        FlatButton {
            objectName: "user-profile-close-filled"
            id: closeFilled
            visible: !card.hasUser
            width: parent.width
            label: "Закрыть"
            onClicked: card.dismissed()
        }
        TextButton {
            id: closeText
            objectName: "user-profile-close"
            visible: card.hasUser
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Закрыть"
            onClicked: card.dismissed()
        }
    }
    // The focus target of "Закрыть" in either form.
    readonly property Item closeButton: card.hasUser ? closeText : closeFilled
}
