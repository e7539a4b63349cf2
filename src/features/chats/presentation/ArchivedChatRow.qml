import QtQuick
import Quillora

// One archived chat: the avatar (initials for a direct chat or a chat without a picture), the
// title with the external mark ("archived-external-" + id) and the time, the preview or "Нет
// сообщений", and "Вернуть" (a small ring while the return runs). A click anywhere, Enter or
// Space returns the chat, except while its return runs.
Item {
    id: row
    required property int index
    required property string chatId
    required property string kind
    required property string title
    required property string initials
    required property string avatarUrl
    required property string preview
    required property string timeLabel
    required property bool external
    required property string hostWorkspaceName
    required property bool returning
    property QtObject archive: null
    readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus

    objectName: "archived-" + chatId
    height: 72
    Accessible.role: Accessible.Button
    Accessible.name: title
    // The external mark is drawn inside the button, where a screen reader does not go: its
    // tooltip's words open the description.
    Accessible.description: (external ? GroupMarks.externalTooltip(hostWorkspaceName) + ", " : "")
                            + (preview.length > 0 ? preview : "Нет сообщений")
    Accessible.onPressAction: giveBack()

    function giveBack() {
        if (archive && !returning)
            archive.returnChat(chatId)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 12
        color: hover.hovered || row.current ? Theme.listState.hover : "transparent"
        border.width: row.current ? 2 : 0
        border.color: Theme.colors.accent
    }
    HoverHandler { id: hover }
    TapHandler {
        enabled: !row.returning
        onTapped: {
            row.ListView.view.currentIndex = row.index
            row.giveBack()
        }
    }
    Loader {
        id: picture
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        sourceComponent: row.kind === "direct" || row.avatarUrl.length === 0 ? initialsAvatar : urlAvatar
    }
    Component {
        id: initialsAvatar
        Avatar {
            size: 44
            seed: row.chatId
            initials: row.initials
        }
    }
    Component {
        id: urlAvatar
        AuthenticatedAvatar {
            size: 44
            avatarUrl: row.avatarUrl
            name: row.title
        }
    }
    Column {
        x: 72
        anchors.verticalCenter: parent.verticalCenter
        width: trailing.x - x - 12
        spacing: 2
        Item {
            width: parent.width
            height: Math.max(titleLine.implicitHeight, time.implicitHeight)
            ChatTitleWithMark {
                id: titleLine
                width: parent.width - time.width - 8
                anchors.verticalCenter: parent.verticalCenter
                title: row.title
                external: row.external
                workspaceName: row.hostWorkspaceName
                markKey: "archived-external-" + row.chatId
            }
            AppText {
                id: time
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.timeLabel
                textStyle: Theme.typography.metaSecondary
                color: Theme.colors.textMuted
            }
        }
        AppText {
            width: parent.width
            text: row.preview.length > 0 ? row.preview : "Нет сообщений"
            textFormat: Text.PlainText
            textStyle: Theme.typography.secondary
            color: Theme.colors.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: back.implicitWidth
        height: 48
        ProgressSpinner {
            anchors.centerIn: parent
            visible: row.returning
        }
        TextButton {
            id: back
            objectName: "archive-return-" + row.chatId
            anchors.fill: parent
            visible: !row.returning
            label: "Вернуть"
            focusPolicy: Qt.NoFocus
            onClicked: row.giveBack()
        }
    }
}
