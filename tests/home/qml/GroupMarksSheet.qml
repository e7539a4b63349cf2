import QtQuick
import Quillora

// The group marks side by side: the guest mark after a name, the external mark with and
// without its host's name, a long host name cut at 45 % of a narrow row, the access marks
// (public, private, and an unknown type that takes no room), and the marks at text scale 2.
Rectangle {
    color: Theme.colors.background
    width: 1280
    height: 720

    Column {
        x: 32
        y: 32
        spacing: 20

        Row {
            spacing: 6
            AppText { text: "Ольга Петрова"; textStyle: Theme.typography.bodyLarge }
            GuestMark { objectName: "marks-guest"; anchors.verticalCenter: parent.verticalCenter }
        }
        ChatTitleWithMark {
            objectName: "marks-external-named"
            width: 480
            title: "Партнёрский канал"
            external: true
            workspaceName: "Северный офис"
            markKey: "chat-external-p1"
        }
        ChatTitleWithMark {
            objectName: "marks-external-unnamed"
            width: 480
            title: "Группа без имени хоста"
            external: true
            markKey: "chat-external-p2"
        }
        Rectangle {
            width: 300
            height: 28
            color: Theme.colors.cardSurface
            ChatTitleWithMark {
                objectName: "marks-external-narrow"
                anchors.fill: parent
                title: "Очень длинное название совместной группы"
                external: true
                workspaceName: "Международное объединение дизайнеров"
                markKey: "chat-external-p3"
            }
        }
        ChatTitleWithMark {
            objectName: "marks-internal"
            width: 480
            title: "Обычная группа"
            external: false
        }
        Row {
            spacing: 12
            AppText { text: "Публичная"; textStyle: Theme.typography.bodyLarge }
            ChannelTypeMark { objectName: "marks-public"; accessType: "public"; anchors.verticalCenter: parent.verticalCenter }
            AppText { text: "Закрытая"; textStyle: Theme.typography.bodyLarge }
            ChannelTypeMark { objectName: "marks-private"; accessType: "private"; anchors.verticalCenter: parent.verticalCenter }
            AppText { text: "Другая"; textStyle: Theme.typography.bodyLarge }
            ChannelTypeMark { objectName: "marks-other"; accessType: "Public"; anchors.verticalCenter: parent.verticalCenter }
            AppText { text: "|"; textStyle: Theme.typography.bodyLarge }
        }
        Row {
            spacing: 12
            GuestMark { objectName: "marks-guest-scaled"; textScale: 2 }
            ExternalGroupMark { objectName: "marks-external-scaled"; textScale: 2; workspaceName: "Север" }
        }
    }
}
