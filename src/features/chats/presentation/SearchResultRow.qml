import QtQuick
import Quillora

// One message found by the search (key "message-<chat id>/<message id>"): the header
// "<chat> · <author>" (12 px, weight 600, one line) with the short date at the right edge
// 8 px after it (11 px, muted), 2 px, then the snippet with its matches emphasised. A rounded
// (12 px) tappable area that opens the message.
Item {
    id: root
    property var values: null
    property int index: -1
    property ChatListPaneModel pane: null
    readonly property bool tappable: values ? values.tappable : false

    objectName: values ? values.rowKey : ""
    height: column.height + 16
    Accessible.role: Accessible.ListItem
    Accessible.name: values ? values.accessibleName : ""
    Accessible.onPressAction: root.open()
    Keys.onReturnPressed: root.open()
    Keys.onEnterPressed: root.open()

    // The runs are passed so the text follows a change of them at the same index.
    function markupOf(runs, index, emphasis) {
        return pane && runs ? pane.snippetMarkup(index, emphasis) : ""
    }
    function open() {
        if (tappable && pane)
            pane.activate(index)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 12
        color: Theme.listState.hover
        visible: root.tappable && (pointer.hovered || root.activeFocus)
    }
    Column {
        id: column
        x: 14
        y: 8
        width: root.width - 28
        spacing: 2
        Item {
            width: parent.width
            height: 16
            AppText {
                id: header
                width: Math.min(implicitWidth, parent.width - date.implicitWidth - 8)
                text: root.values ? root.values.text : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                font.weight: Font.DemiBold
                lineHeight: 16
                color: Theme.colors.textPrimary
            }
            AppText {
                id: date
                anchors.right: parent.right
                anchors.verticalCenter: header.verticalCenter
                text: root.values ? root.values.date : ""
                font.pixelSize: 11
                font.weight: Font.Normal
                lineHeight: 15
                color: Theme.colors.textTertiary
            }
        }
        HighlightedSnippet {
            width: parent.width
            markup: root.values ? root.markupOf(root.values.runs, root.index, Theme.colors.accentText) : ""
        }
    }
    HoverHandler {
        id: pointer
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: root.tappable
        onTapped: root.open()
    }
}
