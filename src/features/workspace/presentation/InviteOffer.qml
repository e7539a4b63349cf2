import QtQuick
import Quillora

// The offer of a workspace invite link over the whole window, laid out from its
// InviteOfferModel (over the invite inbox): a spinner while the link is read, the problem view
// ("Ссылка не работает", "Не получилось") with "Закрыть", or the invitation: the badge,
// "Приглашение", the workspace's name, the explanation, the main button ("Войти" or
// "Присоединиться", a spinner while joining) and "Не сейчас" / "Отмена". Enter presses the
// main button; Escape dismisses (not while joining).
Item {
    id: offer
    property var model: null

    objectName: "invite-offer-layer"
    visible: model !== null && model.visible
    onVisibleChanged: if (visible) main.forceActiveFocus()
    // Made while a link is already offered (the window makes it on the first one).
    Component.onCompleted: if (visible) main.forceActiveFocus()
    Keys.onEscapePressed: offer.model.pressSecond()

    InviteSheet {
        anchors.fill: parent
        key: "invite-offer"

        Item {
            objectName: "invite-offer-previewing"
            visible: !!offer.model && offer.model.view === "spinner"
            width: parent.width
            height: visible ? 96 : 0
            ProgressSpinner { anchors.centerIn: parent }
        }
        InviteSheetBadge {
            visible: !!offer.model && offer.model.view !== "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            icon: offer.model ? offer.model.badgeIcon : 0
            muted: offer.model ? offer.model.badgeMuted : false
        }
        AppText {
            visible: !!offer.model && offer.model.caption.length > 0
            width: parent.width
            text: offer.model ? offer.model.caption : ""
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 12
            color: Theme.colors.textTertiary
        }
        AppText {
            objectName: !!offer.model && offer.model.view === "problem" ? "invite-problem" : "invite-workspace"
            visible: !!offer.model && offer.model.view !== "spinner"
            width: parent.width
            text: offer.model ? offer.model.title : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.colors.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppText {
            visible: !!offer.model && offer.model.view !== "spinner"
            width: parent.width
            text: offer.model ? offer.model.text : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.colors.textTertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 4; visible: main.visible }
        FlatButton {
            id: main
            objectName: offer.model ? offer.model.mainKey : ""
            visible: !!offer.model && offer.model.view !== "spinner"
            width: parent.width
            label: offer.model ? offer.model.mainLabel : ""
            busy: offer.model ? offer.model.mainBusy : false
            hasAction: offer.model ? offer.model.mainEnabled : false
            KeyNavigation.tab: second.visible ? second : main
            onClicked: offer.model.pressMain()
            Keys.onEscapePressed: offer.model.pressSecond()
        }
        TextButton {
            id: second
            objectName: "dismiss-invite-offer"
            visible: !!offer.model && offer.model.secondLabel.length > 0
            width: parent.width
            label: offer.model ? offer.model.secondLabel : ""
            hasAction: offer.model ? offer.model.secondEnabled : false
            KeyNavigation.tab: main
            onClicked: offer.model.pressSecond()
            Keys.onEscapePressed: offer.model.pressSecond()
        }
    }
}
