import QtQuick
import Quillora

// The title line of a chat row: the title (14 px, weight 500, one line, ellipsis) with, for a
// chat hosted by another workspace, the host's mark (key "chat-external-<id>"); for a thread
// that names its group, the thread's title (at most 60 % of the room), 8 px, the 12 px group
// mark, 3 px and the group's title (13 px, muted, key "chat-thread-group-<id>") in the rest;
// then the muted mark (bell-off) and the pinned mark (pin), 13 px each after 6 px.
Item {
    id: root
    property string chatId: ""
    property string title: ""
    property string groupTitle: ""
    property bool muted: false
    property bool pinned: false
    // A chat hosted by another workspace: its host's mark follows the title.
    property bool external: false
    property string workspaceName: ""
    readonly property var titleStyle: ({ size: 14, weight: Font.Medium, letterSpacing: 0,
                                         lineHeight: 19 / 14, color: Theme.colors.textPrimary })
    readonly property real marksWidth: (muted ? 19 : 0) + (pinned ? 19 : 0)
    readonly property real room: Math.max(0, width - marksWidth)
    readonly property bool namesGroup: groupTitle.length > 0

    height: 19
    Accessible.ignored: true

    Row {
        objectName: root.namesGroup ? "chat-thread-title-" + root.chatId : ""
        height: parent.height
        ChatTitleWithMark {
            width: Math.min(implicitWidth, root.namesGroup ? 0.6 * root.room : root.room)
            height: parent.height
            titleKey: "chat-title-" + root.chatId
            title: root.title
            textStyle: root.titleStyle
            external: root.external
            workspaceName: root.workspaceName
            markKey: "chat-external-" + root.chatId
        }
        Item {
            visible: root.namesGroup
            width: 8 + 12 + 3
            height: parent.height
            Icon {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                glyph: 0xE1A4
                size: 12
                color: Theme.colors.textTertiary
            }
        }
        AppText {
            objectName: root.namesGroup ? "chat-thread-group-" + root.chatId : ""
            visible: root.namesGroup
            width: Math.max(0, Math.min(implicitWidth, root.room - x))
            text: root.groupTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.Normal
            font.letterSpacing: 0
            lineHeight: 19
            color: Theme.colors.textTertiary
        }
        Item {
            visible: root.muted
            objectName: visible ? "chat-muted-mark-" + root.chatId : ""
            width: 19
            height: parent.height
            Icon {
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                glyph: 0xE05A
                size: 13
                color: Theme.colors.textTertiary
            }
        }
        Item {
            visible: root.pinned
            objectName: visible ? "chat-pinned-mark-" + root.chatId : ""
            width: 19
            height: parent.height
            Icon {
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                glyph: 0xE259
                size: 13
                color: Theme.colors.textTertiary
            }
        }
    }
}
