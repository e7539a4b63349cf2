import QtQuick
import Quillora

// One category of a chat's attachment catalogue: the media grid (square tiles, one column per
// 140 px, from 2 to 8) or the files list, paging 600 px before the end, with the waiting ring,
// the failure with "Повторить", the empty text, and below the items the failure of a later page
// or its ring. `topInset` stays free at the top while the content scrolls beneath it.
//
// Used by the group's and the direct chat's information screens and the attachments page; the
// pane's model is made over `store` when the pane is made and ended with it, and the category is
// first read once the pane is shown.
FocusScope {
    id: pane
    property QtObject store: null
    property string category: "media"
    property real topInset: 0
    // Files only: whether each row offers "Показать в чате" (the `showInChat` signal).
    property bool showsInChat: false
    property QtObject model: null
    property bool opened: false
    readonly property bool media: category === "media"
    signal showInChat(string messageId)

    objectName: media ? "chat-attachment-media-pane" : "chat-attachment-files-pane"
    Accessible.role: Accessible.Pane
    Accessible.name: media ? "Медиа" : "Файлы"

    Component.onCompleted: {
        if (store && !model)
            model = App.newAttachmentPane(store, category, pane)
        Qt.callLater(pane.openWhenShown)
    }
    Component.onDestruction: if (model) model.dispose()
    onVisibleChanged: Qt.callLater(pane.openWhenShown)
    // The category's first page is read after the first frame in which the pane is shown.
    function openWhenShown() {
        if (opened || !model || !visible || width <= 0)
            return
        opened = true
        model.shown()
    }
    onWidthChanged: if (!opened) Qt.callLater(pane.openWhenShown)

    readonly property string body: model ? model.body : "loading"

    ProgressSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
        y: pane.topInset + Math.max(0, (pane.height - pane.topInset - height) / 2)
        visible: pane.body === "loading"
    }
    ChatAttachmentMessage {
        objectName: "chat-attachment-message"
        anchors.horizontalCenter: parent.horizontalCenter
        y: pane.topInset + Math.max(0, (pane.height - pane.topInset - height) / 2)
        visible: pane.body === "error" || pane.body === "empty"
        glyph: pane.body === "error" ? 0xE077 /* circle-alert */
             : pane.media ? 0xE0F6 /* image */ : 0xE0C0 /* file */
        text: pane.body === "error" ? (pane.model ? pane.model.errorText : "")
                                    : (pane.model ? pane.model.emptyText : "")
        buttonLabel: pane.body === "error" ? "Повторить" : ""
        onButtonClicked: pane.model.retry()
    }

    Component {
        id: footNote
        Item {
            width: pane.width
            readonly property string note: pane.model ? pane.model.footNote : ""
            height: note === "" ? 4 : 56
            ProgressSpinner {
                anchors.centerIn: parent
                visible: parent.note === "loadingMore"
            }
            Row {
                anchors.centerIn: parent
                visible: parent.note === "error"
                spacing: 8
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, pane.width - 160)
                    text: pane.model ? pane.model.errorText : ""
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.secondary
                    color: Theme.colors.textMuted
                    elide: Text.ElideRight
                }
                TextButton {
                    label: "Повторить"
                    onClicked: pane.model.retry()
                }
            }
        }
    }
    Component {
        id: topSpace
        Item {
            width: 1
            height: pane.topInset + (pane.media ? 0 : 4)
        }
    }

    // The media grid is a list of rows of tiles: a recycled row keeps its tiles and hands them
    // the entries of its new place (Qt 6.4's GridView builds every cell that scrolls in anew,
    // reuseItems or not).
    AppScrollbar {
        anchors.fill: parent
        topPadding: pane.topInset
        visible: pane.media && pane.body === "items"
        ListView {
            id: grid
            objectName: "chat-media-grid"
            anchors.fill: parent
            focus: pane.media
            activeFocusOnTab: pane.media && pane.body === "items"
            readonly property int columns: pane.model ? pane.model.columnsFor(width) : 2
            readonly property real cellWidth: Math.floor(width / columns)
            readonly property real cellHeight: cellWidth
            // The entry the keyboard is on.
            property int currentTile: 0
            model: pane.media && pane.model ? pane.model.mediaRows(columns) : null
            reuseItems: true
            cacheBuffer: cellHeight * 2
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            header: topSpace
            footer: footNote
            Accessible.role: Accessible.List
            Accessible.name: "Медиа"
            delegate: Item {
                id: mediaRow
                required property int index
                width: grid.width
                height: grid.cellHeight
                function activate(slot) {
                    const tile = tiles.itemAt(slot)
                    if (tile)
                        tile.activate()
                }
                Repeater {
                    id: tiles
                    model: ChatMediaRow {
                        entries: pane.model ? pane.model.entries : null
                        columns: grid.columns
                        row: mediaRow.index
                    }
                    delegate: ChatMediaTile {
                        required property int index
                        x: index * grid.cellWidth
                        width: grid.cellWidth
                        height: grid.cellHeight
                        paneModel: pane.model
                        current: grid.activeFocus && entryIndex === grid.currentTile
                        onTapped: grid.currentTile = entryIndex
                    }
                }
            }
            function moveTile(step) {
                const next = currentTile + step
                if (!pane.model || next < 0 || next >= pane.model.entries.rowCount())
                    return
                currentTile = next
                positionViewAtIndex(Math.floor(next / columns), ListView.Contain)
            }
            function activateCurrent() {
                const row = itemAtIndex(Math.floor(currentTile / columns))
                if (row)
                    row.activate(currentTile % columns)
            }
            onContentYChanged: pane.report(grid)
            onContentHeightChanged: pane.report(grid)
            Keys.onLeftPressed: moveTile(-1)
            Keys.onRightPressed: moveTile(1)
            Keys.onUpPressed: moveTile(-columns)
            Keys.onDownPressed: moveTile(columns)
            Keys.onReturnPressed: activateCurrent()
            Keys.onEnterPressed: activateCurrent()
            Keys.onSpacePressed: activateCurrent()
        }
    }
    AppScrollbar {
        anchors.fill: parent
        topPadding: pane.topInset
        visible: !pane.media && pane.body === "items"
        ListView {
            id: list
            objectName: "chat-files-list"
            anchors.fill: parent
            focus: !pane.media
            activeFocusOnTab: !pane.media && pane.body === "items"
            model: !pane.media && pane.model ? pane.model.entries : null
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            header: topSpace
            footer: footNote
            Accessible.role: Accessible.List
            Accessible.name: "Файлы"
            delegate: ChatFileRow {
                width: list.width
                paneModel: pane.model
                canSave: pane.model ? pane.model.canSave : false
                showsInChat: pane.showsInChat
                onShowInChat: (messageId) => pane.showInChat(messageId)
            }
            onContentYChanged: pane.report(list)
            onContentHeightChanged: pane.report(list)
            Keys.onReturnPressed: if (currentItem) currentItem.save()
            Keys.onEnterPressed: if (currentItem) currentItem.save()
            Keys.onSpacePressed: if (currentItem) currentItem.save()
        }
    }

    // Paging: the offset against the furthest the list can scroll.
    function report(view) {
        if (!model || !view.parent || !view.visible)
            return
        const offset = view.contentY - view.originY
        const extent = Math.max(0, view.contentHeight - view.height)
        model.scrolled(offset, extent)
    }
}
