import QtQuick
import Quillora

// One row of the files list: a download icon (a file icon when files cannot be saved here) or a
// small ring while saving, the file name over the subtitle (size · author · date, or the row's
// error in the danger colour), and "Показать в чате" when the pane offers it. A click, Enter or
// Space saves the file, once at a time.
Item {
    id: row
    required property int index
    required property string attachmentId
    required property string messageId
    required property string fileName
    required property string subtitle
    required property string rowError
    required property bool saving
    property QtObject paneModel: null
    property bool canSave: false
    property bool showsInChat: false
    signal showInChat(string messageId)

    objectName: "chat-file-" + attachmentId
    height: 64
    Accessible.role: Accessible.Button
    Accessible.name: fileName
    Accessible.description: rowError.length > 0 ? rowError : subtitle
    Accessible.onPressAction: save()

    function save() {
        if (!paneModel || !canSave || saving)
            return
        const at = row.mapToItem(null, 0, 0)
        paneModel.save(attachmentId, width > 0 ? Qt.rect(at.x, at.y, width, height) : Qt.rect(0, 0, 0, 0))
    }

    Rectangle {
        anchors.fill: parent
        color: (hover.hovered && row.canSave) || (row.ListView.isCurrentItem && row.ListView.view.activeFocus)
               ? Theme.listState.hover : "transparent"
        border.width: row.ListView.isCurrentItem && row.ListView.view.activeFocus ? 2 : 0
        border.color: Theme.colors.accent
        radius: 8
    }
    Item {
        id: leading
        x: 16
        width: 24
        height: parent.height
        Icon {
            anchors.centerIn: parent
            visible: !row.saving
            glyph: row.canSave ? 0xE0B2 /* download */ : 0xE0C0 /* file */
            size: 22
            color: Theme.colors.textMuted
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: row.saving
        }
    }
    Column {
        x: 56
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - x - (inChat.visible ? inChat.width + 16 : 16)
        spacing: 2
        AppText {
            width: parent.width
            text: row.fileName
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyLarge
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            text: row.rowError.length > 0 ? row.rowError : row.subtitle
            textFormat: Text.PlainText
            textStyle: Theme.typography.secondary
            color: row.rowError.length > 0 ? Theme.colors.danger : Theme.colors.textMuted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        enabled: row.canSave && !row.saving
        onTapped: {
            row.ListView.view.currentIndex = row.index
            row.save()
        }
    }
    AppIconAction {
        id: inChat
        visible: row.showsInChat
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        glyph: 0xE116 // message-circle
        tooltip: "Показать в чате"
        onClicked: row.showInChat(row.messageId)
    }
}
