import QtQuick
import Quillora

// The offer of a group invite link over the whole window ("chat-invite-offer"), laid out from
// its ChatInviteOfferModel: the badge, the title ("chat-invite-title"), the text, and the
// phase's buttons; a ring and "Входим в группу…" while the acceptance runs; the workspaces to
// choose from ("chat-invite-home-" + id). While the inbox is idle or hidden it is an empty item
// of no size, so the window underneath takes input. Tab cycles the buttons; Escape does what
// the phase's "Не сейчас", "Отмена" or "Закрыть" does.
Item {
    id: offer
    property QtObject model: null
    readonly property bool shown: model !== null && model.shown
    readonly property string phase: model ? model.phase : "idle"

    objectName: "chat-invite-offer-layer"
    visible: shown
    width: shown && parent ? parent.width : 0
    height: shown && parent ? parent.height : 0
    onShownChanged: if (shown) Qt.callLater(offer.focusFirst)
    // Made while an offer is already shown (the window makes it on the first one).
    Component.onCompleted: if (shown) Qt.callLater(offer.focusFirst)
    onPhaseChanged: if (shown) Qt.callLater(offer.focusFirst)
    function focusFirst() {
        if (main.visible)
            main.forceActiveFocus()
        else if (homes.count > 0 && homes.itemAt(0))
            homes.itemAt(0).forceActiveFocus()
        else if (dismiss.visible)
            dismiss.forceActiveFocus()
        else
            sheet.forceActiveFocus()
    }
    Keys.onEscapePressed: if (model) model.pressDismiss()

    InviteSheet {
        id: sheet
        anchors.fill: parent
        key: "chat-invite-offer"
        Keys.onEscapePressed: if (offer.model) offer.model.pressDismiss()

        Item {
            visible: offer.phase === "accepting"
            width: parent.width
            height: visible ? 56 : 0
            ProgressSpinner { anchors.centerIn: parent }
        }
        InviteSheetBadge {
            visible: offer.model !== null && offer.model.badgeIcon > 0
            anchors.horizontalCenter: parent.horizontalCenter
            icon: offer.model ? offer.model.badgeIcon : 0
            muted: offer.model ? offer.model.badgeMuted : false
        }
        AppText {
            objectName: "chat-invite-title"
            visible: text.length > 0
            width: parent.width
            text: offer.model ? offer.model.title : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.colors.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppText {
            objectName: offer.phase === "accepting" ? "chat-invite-accepting" : "chat-invite-text"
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
        Item { width: 1; height: 8; visible: main.visible || homes.count > 0 }
        Repeater {
            id: homes
            model: offer.model ? offer.model.homes : null
            delegate: Rectangle {
                id: home
                required property int index
                required property string homeId
                required property string label
                required property string initial
                required property color tint
                objectName: "chat-invite-home-" + homeId
                width: parent ? parent.width : 0
                height: 56
                radius: 12
                color: hover.hovered || activeFocus ? Theme.listState.hover : Theme.colors.hoverSurface
                border.width: activeFocus ? 2 : 0
                border.color: Theme.colors.accent
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: label
                Accessible.onPressAction: choose()
                Keys.onReturnPressed: choose()
                Keys.onEnterPressed: choose()
                Keys.onSpacePressed: choose()
                function choose() { offer.model.chooseHome(homeId) }
                HoverHandler { id: hover }
                TapHandler { onTapped: home.choose() }
                Rectangle {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 8
                    color: Qt.rgba(home.tint.r, home.tint.g, home.tint.b, 0.18)
                    Text {
                        anchors.centerIn: parent
                        text: home.initial
                        textFormat: Text.PlainText
                        color: home.tint
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        renderType: Text.QtRendering
                    }
                }
                AppText {
                    x: 56
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - 40
                    text: home.label
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodyLarge
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: 0xE06F // chevron-right
                    size: 16
                    color: Theme.colors.textMuted
                }
            }
        }
        FlatButton {
            id: main
            objectName: offer.model ? offer.model.mainKey : ""
            visible: offer.model !== null && offer.model.mainLabel.length > 0
            width: parent.width
            label: offer.model ? offer.model.mainLabel : ""
            onClicked: offer.model.pressMain()
            Keys.onEscapePressed: offer.model.pressDismiss()
        }
        TextButton {
            id: dismiss
            objectName: "dismiss-chat-invite"
            visible: offer.model !== null && offer.model.dismissLabel.length > 0
            width: parent.width
            label: offer.model ? offer.model.dismissLabel : ""
            onClicked: offer.model.pressDismiss()
            Keys.onEscapePressed: offer.model.pressDismiss()
        }
    }
}
