import QtQuick
import Quillora

// The invite links of the workspace (the members screen's invited tab), laid out from its
// WorkspaceInvitesModel: "Приглашения закрыты" without the read capability, a spinner while
// loading, the failed load with "Попробовать снова", the cards 8 apart in a list with a thin
// scrollbar (pull down to refresh), or "Ссылок пока нет" with "Создать ссылку" for writers.
// Content centred, at most 720 wide. Each showing reads the list again.
Item {
    id: screen
    property var model: null

    objectName: "workspace-invites"
    Component.onCompleted: if (model) model.show()
    onVisibleChanged: if (visible && model) model.show()

    ProgressSpinner {
        anchors.centerIn: parent
        visible: !!screen.model && screen.model.body === "loading"
    }
    InviteListMessage {
        objectName: !!screen.model && screen.model.body === "forbidden" ? "invites-forbidden" : "invites-message"
        visible: !!screen.model && ["forbidden", "error", "empty"].indexOf(screen.model.body) >= 0
        width: Math.min(360, parent.width - 32)
        anchors.centerIn: parent
        readonly property string body: screen.model ? screen.model.body : ""
        glyph: body === "forbidden" ? 0xE10B : body === "error" ? 0xE08D : 0xE102
        actionGlyph: body === "error" ? 0xE145 : 0xE13D
        actionKey: body === "error" ? "invites-retry" : "empty-create-invite"
        title: body === "forbidden" ? "Приглашения закрыты"
             : body === "error" ? "Не удалось загрузить приглашения"
             : "Ссылок пока нет"
        text: body === "forbidden" ? "Этой учётной записи не открыт список приглашений рабочего пространства."
            : body === "error" ? screen.model.error
            : "Создайте ссылку, чтобы пригласить человека в рабочее пространство."
        actionLabel: body === "error" ? "Попробовать снова"
                   : body === "empty" && screen.model.canWrite ? "Создать ссылку" : ""
        actionEnabled: body === "error" || !screen.model.creating
        onAction: body === "error" ? screen.model.reload() : screen.model.createInvitation()
    }

    AppScrollbar {
        anchors.fill: parent
        visible: !!screen.model && screen.model.body === "list"
        ListView {
            id: list
            objectName: "workspace-invites-list"
            anchors.fill: parent
            model: screen.model ? screen.model.cards : null
            spacing: 8
            reuseItems: true
            topMargin: 8
            bottomMargin: 24
            boundsBehavior: Flickable.DragOverBounds
            activeFocusOnTab: false
            onDragEnded: if (contentY < -72 && screen.model) screen.model.reload()
            delegate: Item {
                id: slot
                required property string id
                required property string title
                required property string dateLine
                required property string link
                required property string usesLine
                required property string emailLine
                required property bool dimmed
                required property int icon
                required property bool progress
                required property bool resentNote
                required property bool sheetOpens
                width: list.width
                height: card.height
                // A pooled row is only culled from drawing: hidden, so screen readers do not
                // hear an invite that is no longer listed.
                property bool pooled: false
                visible: !pooled
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false
                InviteCard {
                    id: card
                    width: Math.min(720, slot.width - 32)
                    x: Math.round((slot.width - width) / 2)
                    inviteId: slot.id
                    title: slot.title
                    dateLine: slot.dateLine
                    link: slot.link
                    usesLine: slot.usesLine
                    emailLine: slot.emailLine
                    dimmed: slot.dimmed
                    glyph: slot.icon
                    progress: slot.progress
                    resentNote: slot.resentNote
                    sheetOpens: slot.sheetOpens
                    onCopyRequested: screen.model.copy(slot.id)
                    onActionsRequested: screen.model.openActions(slot.id)
                }
            }
        }
    }
    Item {
        objectName: "workspace-invites-refresh"
        visible: false
    }
}
