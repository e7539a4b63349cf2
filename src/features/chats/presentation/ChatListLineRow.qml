import QtQuick
import Quillora

// The text rows of the chat list's message section: the "Сообщения" title (11 px, weight 600,
// muted, padding 10 px left and right, 14 above and 6 below), "Ищем в переписке…" (12 px),
// the last line "Прокрутите, чтобы найти ещё" / "Ищем ещё…" (11 px; 10 px side and 8 px
// vertical padding), and the search's failure with "Повторить".
Item {
    id: root
    property var values: null
    property int index: -1
    property ChatListPaneModel pane: null
    readonly property string type: values ? values.rowType : ""
    readonly property bool title: type === "sectionTitle"
    readonly property bool notice: type === "messagesNotice"

    objectName: values ? values.rowKey : ""
    height: notice ? noticeColumn.height + 16 : title ? line.height + 20 : line.height + 16

    AppText {
        id: line
        visible: !root.notice
        x: 10
        y: root.title ? 14 : 8
        width: root.width - 20
        text: root.values ? root.values.text : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: root.type === "messagesBusy" ? 12 : 11
        font.weight: root.title ? Font.DemiBold : Font.Normal
        lineHeight: root.title ? Math.round(11 * 1.35) : Math.round(font.pixelSize * 1.4)
        color: Theme.colors.textTertiary
        Accessible.role: root.title ? Accessible.Heading : Accessible.StaticText
        Accessible.name: text
    }
    Column {
        id: noticeColumn
        visible: root.notice
        y: 8
        width: root.width
        spacing: 4
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            text: root.values ? root.values.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            lineHeight: Math.round(12 * 1.4)
            color: Theme.colors.textTertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TextButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.values ? root.values.retry : false
            label: "Повторить"
            onClicked: if (root.pane) root.pane.retryMessages()
        }
    }
}
