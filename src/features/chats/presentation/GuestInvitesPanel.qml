import QtQuick
import Quillora

// The guest invites of one group over its GuestInvitesViewModel (`panel`): "Пригласить"
// ("create-guest-invite") for a member who may invite, disabled while a create runs; then a
// spinner while the first load runs, the load failure with "Попробовать снова", the invite
// cards (a tap copies a known link; the menu key, a secondary click or a long press opens
// resend and revoke), "Гостей пока не звали" ("guest-invites-empty"), or, to a member who may
// not read the list, "Список приглашений закрыт" ("guest-invites-closed").
Item {
    id: root
    property GuestInvitesViewModel panel: null

    objectName: "guest-invites-panel"
    Component.onCompleted: if (panel) panel.show()

    FlatButton {
        id: invite
        objectName: "create-guest-invite"
        visible: root.panel !== null && root.panel.canInvite
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 220)
        height: visible ? 44 : 0
        label: "Пригласить"
        glyph: 0xE13D // plus
        hasAction: root.panel !== null && !root.panel.creating
        onClicked: root.panel.create()
    }

    Item {
        id: body
        y: invite.height + (invite.visible ? 12 : 0)
        width: parent.width
        height: parent.height - y
        readonly property string state: root.panel ? root.panel.body : ""

        ProgressSpinner {
            anchors.centerIn: parent
            visible: body.state === "loading"
        }
        InviteListMessage {
            objectName: "guest-invites-error"
            visible: body.state === "error"
            anchors.centerIn: parent
            width: parent.width
            glyph: 0xE077 // circle-alert
            title: "Не удалось загрузить приглашения"
            text: root.panel ? root.panel.error : ""
            actionLabel: "Попробовать снова"
            actionKey: "guest-invites-retry"
            actionGlyph: 0xE145 // refresh-cw
            onAction: root.panel.reload()
        }
        InviteListMessage {
            objectName: "guest-invites-empty"
            visible: body.state === "empty"
            anchors.centerIn: parent
            width: parent.width
            glyph: 0xE102 // link
            title: "Гостей пока не звали"
            text: "Позовите человека из другого пространства ссылкой или письмом. Он увидит только эту группу."
        }
        InviteListMessage {
            objectName: "guest-invites-closed"
            visible: body.state === "closed"
            anchors.centerIn: parent
            width: parent.width
            glyph: 0xE10B // lock
            title: "Список приглашений закрыт"
            text: root.panel ? root.panel.closedText : ""
        }
        AppScrollbar {
            anchors.fill: parent
            visible: body.state === "list"
            ListView {
                id: list
                objectName: "guest-invites-list"
                anchors.fill: parent
                clip: true
                reuseItems: true
                spacing: 8
                boundsBehavior: Flickable.DragOverBounds
                model: root.panel ? root.panel.cards : null
                Accessible.role: Accessible.List
                Accessible.name: "Приглашения"
                // Pulled down past its top: read the list again.
                onDragEnded: if (contentY < originY - 48 && root.panel) root.panel.reload()
                delegate: InviteCard {
                    required property var model
                    width: list.width
                    inviteId: model.id
                    title: model.title
                    dateLine: model.dateLine
                    link: model.link
                    usesLine: model.usesLine
                    emailLine: model.emailLine
                    dimmed: model.dimmed
                    glyph: model.icon
                    progress: model.progress
                    resentNote: model.resentNote
                    sheetOpens: model.sheetOpens
                    onCopyRequested: root.panel.copy(inviteId)
                    onActionsRequested: root.panel.openActions(inviteId)
                }
            }
        }
    }
}
