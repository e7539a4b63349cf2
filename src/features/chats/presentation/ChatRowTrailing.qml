import QtQuick
import Quillora

// The trailing block of a chat row, aligned right: the outgoing status icon (12 px, with its
// tooltip) and 3 px before the time label (12 px, muted); when the row has badges, 1 px lower,
// the gazebo presence (up to three 22 px faces overlapping by 7 px, "+N" past them, ringed in
// the row's fill, `surface`), the mention badge ("@" in
// an 18 px circle, "Вас упомянули") and the unread badge (18 px high: a circle below 10, a pill
// at least 24 wide from 10, "99+" from 100), 4 px apart; grey while the chat is muted.
Column {
    id: root
    property string chatId: ""
    property string timeLabel: ""
    property string status: ""
    property string statusTooltip: ""
    property bool hasBadges: false
    property var gazeboActivity: []
    property color surface: Theme.colors.background
    property bool mention: false
    property int unread: 0
    property string unreadText: ""
    property bool unreadPill: false
    property bool muted: false

    objectName: "chat-row-trailing"
    spacing: 1
    Accessible.ignored: true

    Row {
        anchors.right: parent.right
        spacing: 3
        Item {
            objectName: "chat-status-" + root.status
            visible: root.status.length > 0
            width: 12
            height: time.height
            Icon {
                anchors.centerIn: parent
                size: 12
                glyph: root.status === "pending" ? 0xE087
                     : root.status === "failed" ? 0xE077
                     : root.status === "read" ? 0xE38E : 0xE06C
                color: root.status === "failed" ? Theme.colors.danger
                     : root.status === "sent" || root.status === "read" ? Theme.colors.accent
                     : Theme.colors.textTertiary
            }
            HoverHandler { id: statusHover }
            AppTooltip { message: root.statusTooltip; shown: statusHover.hovered }
        }
        AppText {
            id: time
            text: root.timeLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Normal
            font.letterSpacing: 0
            lineHeight: 16
            color: Theme.colors.textTertiary
        }
    }
    Row {
        anchors.right: parent.right
        visible: root.hasBadges
        spacing: 4
        GazeboParticipantPresence {
            objectName: "chat-gazebo-presence-" + root.chatId
            anchors.verticalCenter: parent.verticalCenter
            participants: root.gazeboActivity
            avatarSize: 22
            overlap: 7
            surface: root.surface
        }
        Rectangle {
            objectName: "chat-mention-badge-" + root.chatId
            visible: root.mention
            width: 18
            height: 18
            radius: 9
            color: root.muted ? Theme.colors.badgeMutedFill : Theme.colors.accentSoft
            border.width: 1
            border.color: root.muted ? Theme.colors.badgeMuted : Theme.colors.accentBorder
            AppText {
                anchors.centerIn: parent
                text: "@"
                font.pixelSize: 10
                font.weight: Font.DemiBold
                lineHeight: 10
                color: Theme.colors.accentText
            }
            HoverHandler { id: mentionHover }
            AppTooltip { message: "Вас упомянули"; shown: mentionHover.hovered }
        }
        Rectangle {
            objectName: "chat-unread-badge-" + root.chatId
            visible: root.unread > 0
            height: 18
            width: root.unreadPill ? Math.max(24, Math.ceil(count.implicitWidth) + 10) : 18
            radius: 9
            color: root.muted ? Theme.colors.badgeMuted : Theme.colors.accent
            AppText {
                id: count
                anchors.centerIn: parent
                text: root.unreadText
                font.pixelSize: 10
                font.weight: Font.DemiBold
                lineHeight: 10
                color: Theme.colors.onBadge
            }
        }
    }
}
