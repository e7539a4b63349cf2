import QtQuick
import Quillora

// The "Инфо" page of the direct chat's information screen ("direct-chat-info-info-pane"): at
// most one notice (loading, gone, or the failed read with "Повторить"), the panel of the about
// text and the selectable e-mail, or "Дополнительной информации пока нет".
Flickable {
    id: tab
    property DirectChatInfoModel model: null

    objectName: "direct-chat-info-info-pane"
    contentWidth: width
    contentHeight: column.height + 32
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        x: 16
        y: 8
        width: tab.width - 32
        spacing: 12

        Rectangle {
            id: notice
            objectName: tab.model ? "direct-chat-info-profile-" + tab.model.notice : ""
            visible: tab.model !== null && tab.model.notice.length > 0
            width: column.width
            height: Math.max(52, noticeRow.height + 24)
            radius: 12
            color: Theme.colors.mutedSurface
            Row {
                id: noticeRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32
                spacing: 12
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: !tab.model ? 0
                         : tab.model.notice === "loading" ? 0xE145 // refresh-cw
                         : tab.model.notice === "gone" ? 0xE1A3    // user-x
                         : 0xE077                                  // circle-alert
                    size: 18
                    color: tab.model && tab.model.notice === "error" ? Theme.colors.danger
                                                                    : Theme.colors.textSecondary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 30 - (retry.visible ? retry.width + 12 : 0)
                    text: tab.model ? tab.model.noticeText : ""
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodyMedium
                    color: Theme.colors.textSecondary
                    wrapMode: Text.Wrap
                    Accessible.role: tab.model && tab.model.notice === "error" ? Accessible.AlertMessage
                                                                              : Accessible.StaticText
                    Accessible.name: text
                }
                TextButton {
                    id: retry
                    objectName: "direct-chat-info-profile-retry"
                    visible: tab.model !== null && tab.model.noticeRetry
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Повторить"
                    onClicked: tab.model.retryProfile()
                }
            }
        }

        Rectangle {
            objectName: "direct-chat-info-panel"
            visible: tab.model !== null && tab.model.showPanel
            width: column.width
            height: rows.height + 8
            radius: 16
            color: Theme.colors.mutedSurface
            Column {
                id: rows
                y: 4
                width: parent.width
                DirectChatInfoRow {
                    objectName: "direct-chat-info-about"
                    visible: tab.model !== null && tab.model.about.length > 0
                    width: rows.width
                    glyph: 0xE185 // text
                    label: "О себе"
                    value: tab.model ? tab.model.about : ""
                }
                Rectangle {
                    visible: tab.model !== null && tab.model.about.length > 0
                             && tab.model.email.length > 0
                    x: 52
                    width: rows.width - 52
                    height: 1
                    color: Theme.colors.border
                }
                DirectChatInfoRow {
                    objectName: "direct-chat-info-email"
                    visible: tab.model !== null && tab.model.email.length > 0
                    width: rows.width
                    glyph: 0xE10F // mail
                    label: "Почта"
                    value: tab.model ? tab.model.email : ""
                    selectable: true
                }
            }
        }

        AppText {
            objectName: "direct-chat-info-empty"
            visible: tab.model !== null && tab.model.showEmpty
            width: column.width
            topPadding: 24
            text: "Дополнительной информации пока нет"
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
