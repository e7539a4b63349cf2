import QtQuick
import Quillora

// One bot: the bot tile, the name with "Активен", the permissions and the short id, and the
// menu "Действия с ботом" ("Обновить ключ", "Удалить"), disabled while the pane is busy.
Rectangle {
    id: card
    property string botId: ""
    property string name: ""
    property string detail: ""
    property bool busy: false
    signal rotate()
    signal remove()

    objectName: "bot-card-" + botId
    implicitHeight: 76
    radius: 16
    color: Theme.colors.cardSurface
    border.color: Theme.colors.border
    border.width: 1
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + detail

    Rectangle {
        id: tile
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 12
        color: Theme.colors.accentSoft
        Icon {
            anchors.centerIn: parent
            glyph: 0xE1BB // bot
            size: 22
            color: Theme.colors.accent
        }
    }
    Column {
        x: tile.x + tile.width + 14
        width: parent.width - x - menu.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Row {
            width: parent.width
            spacing: 10
            AppText {
                id: title
                width: Math.min(implicitWidth, parent.width - active.width - 10)
                text: card.name
                textFormat: Text.PlainText
                textStyle: Theme.typography.bodyMedium
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: active
                anchors.verticalCenter: title.verticalCenter
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.colors.success
                }
                AppText {
                    text: "Активен"
                    textStyle: Theme.typography.bodySmall
                    color: Theme.colors.success
                }
            }
        }
        AppText {
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.textMuted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    AppIconAction {
        id: menu
        objectName: "bot-actions-" + card.botId
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: 0xE0B7
        tooltip: "Действия с ботом"
        iconColor: Theme.colors.textSecondary
        iconSize: 20
        hasAction: !card.busy
        onClicked: {
            const corner = menu.mapToItem(null, menu.width, menu.height)
            Kit.showContextMenu(corner.x, corner.y, [
                { value: "rotate", label: "Обновить ключ", icon: 0xE145 },
                { value: "delete", label: "Удалить", icon: 0xE18E, destructive: true }
            ], (value) => {
                if (value === "rotate")
                    card.rotate()
                else if (value === "delete")
                    card.remove()
            })
        }
    }
}
