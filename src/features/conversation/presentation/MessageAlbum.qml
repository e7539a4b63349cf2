import QtQuick
import Quillora

// Several attachments sent together, as `values` (decided in C++) says: a mosaic 260 px high
// with tiles 2 px apart when every item is a picture or a video (four tiles at most, the last
// one counting the others), else a stack of file rows with a divider between them; the first
// item's caption under it, then the album's time and delivery mark. Each item carries its own
// reactions; a tap on a ready picture or video opens the gallery of the album's ready media.
// The album has no fill of its own, so its texts use the transcript's colours on either side.
Column {
    id: root
    property RowPresentationValues values: RowPresentations.none.values
    property RowPresentationMeta meta: RowPresentations.none.meta
    property bool mine: false
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null
    property real maxWidth: 420

    readonly property real boxWidth: Math.floor(Math.min(420, maxWidth))
    readonly property bool mosaic: values.layout === "mosaic"
    readonly property var items: values.items || []

    objectName: "message-album"
    width: boxWidth

    // One item's menu: its rows act on that item alone.
    function openItemMenu(item, itemId, mouse, touch) {
        var at = mouse ? item.mapToItem(null, mouse.x, mouse.y) : Qt.point(0, 0)
        var box = item.mapToItem(null, 0, 0, item.width, item.height)
        root.conversation.openAlbumItemMenu(itemId, at.x, at.y, touch, box.x, box.y, box.width, box.height)
    }

    Item {
        id: box
        width: root.boxWidth
        height: root.mosaic ? 260 : stack.height

        // --- the mosaic
        Repeater {
            model: root.mosaic ? root.items : []
            delegate: AppButton {
                id: tile
                required property var modelData
                readonly property var cell: modelData.cell || [0, 0, 0, 0, 1, 0, 1, 0]
                readonly property bool opens: modelData.opensGallery === true
                objectName: "album-tile-" + modelData.messageId
                x: cell[0] * box.width + cell[1]
                y: cell[2] * box.height + cell[3]
                width: cell[4] * box.width + cell[5]
                height: cell[6] * box.height + cell[7]
                hoverEnabled: true
                focusPolicy: opens ? Qt.StrongFocus : Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                                 + (modelData.more > 0 ? ", ещё " + modelData.more : "")
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSpacePressed: clicked()
                // A tile still uploading or being scanned does nothing.
                onClicked: if (opens) AttachmentViews.showPhotoGallery(root.values.gallery,
                                                                       modelData.attachment)

                Rectangle {
                    anchors.fill: parent
                    color: Theme.colors.mutedSurface
                }
                // The picture is fetched through the attachments' own body model (the preview
                // when the item has one, else the file), only for a ready item.
                readonly property AttachmentBodyViewModel body:
                    modelData.ready === true ? AttachmentViews.newBody(modelData.attachment, tile) : null
                readonly property url picture: !body ? ""
                                               : body.kind === "video"
                                                 ? (body.videoTile ? body.videoTile.previewSource : "")
                                                 : body.pictureSource
                Image {
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: tile.picture
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                    smooth: true
                    sourceSize: Qt.size(Math.ceil(tile.width), Math.ceil(tile.height))
                }
                ProgressSpinner {
                    anchors.centerIn: parent
                    visible: tile.modelData.ready !== true
                    width: 18
                    height: 18
                    color: "white"
                }
                Rectangle {
                    objectName: "album-video-badge"
                    visible: tile.modelData.video === true
                    x: 6
                    y: parent.height - height - 6
                    width: badge.implicitWidth + 10
                    height: 20
                    radius: 6
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Row {
                        id: badge
                        anchors.centerIn: parent
                        spacing: 4
                        Icon {
                            glyph: 0xE13C // play
                            size: 12
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppText {
                            visible: text.length > 0
                            text: tile.modelData.duration || ""
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                // "+N" over the last shown tile; taps go through to the tile.
                Rectangle {
                    objectName: "album-more"
                    anchors.fill: parent
                    visible: tile.modelData.more > 0
                    color: Qt.rgba(0, 0, 0, 0.45)
                    AppText {
                        anchors.centerIn: parent
                        text: "+" + tile.modelData.more
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }
                ReactionCounters {
                    visible: chips.length > 0
                    x: parent.width - width - 4
                    y: parent.height - height - 4
                    chips: tile.modelData.reactions || []
                    mine: true
                    conversation: root.conversation
                    messageId: tile.modelData.messageId
                }
                Rectangle {
                    anchors.fill: parent
                    visible: tile.opens && tile.hovered
                    color: Qt.rgba(1, 1, 1, 0.06)
                }
                FocusRing { shown: tile.activeFocus }
                // The item's own menu: at the pointer on a secondary press, the touch form over
                // the tile on a long press.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    enabled: root.conversation !== null
                    onPressed: (mouse) => root.openItemMenu(tile, tile.modelData.messageId, mouse, false)
                }
                TapHandler {
                    acceptedDevices: PointerDevice.TouchScreen | PointerDevice.Stylus
                    enabled: root.conversation !== null
                    onLongPressed: root.openItemMenu(tile, tile.modelData.messageId, null, true)
                }
            }
        }

        // --- the stack of files
        Column {
            id: stack
            width: root.boxWidth
            visible: !root.mosaic
            Repeater {
                model: root.mosaic ? [] : root.items
                delegate: Column {
                    id: entry
                    required property var modelData
                    objectName: "album-row-" + modelData.messageId
                    width: stack.width
                    Rectangle {
                        visible: entry.modelData.first !== true
                        width: parent.width
                        height: 1
                        color: Theme.colors.border
                    }
                    Item { width: 1; height: 2 }
                    // The body and the secondary press over it share one place in the column:
                    // the press area lies on the body, it takes no height of its own.
                    Item {
                        objectName: "album-item-body"
                        width: parent.width
                        height: file.height
                        AttachmentBody {
                            id: file
                            body: AttachmentViews.newBody(entry.modelData.attachment, file)
                            width: implicitWidth
                            height: implicitHeight
                        }
                        MouseArea {
                            anchors.fill: parent
                            acceptedButtons: Qt.RightButton
                            enabled: root.conversation !== null
                            onPressed: (mouse) => root.openItemMenu(this, entry.modelData.messageId, mouse, false)
                        }
                    }
                    ReactionCounters {
                        visible: chips.length > 0
                        width: parent.width
                        chips: entry.modelData.reactions || []
                        conversation: root.conversation
                        messageId: entry.modelData.messageId
                    }
                    Item { width: 1; height: 2 }
                }
            }
        }
    }
    Item { width: 1; height: caption.visible ? 6 : 0 }
    MessageText {
        id: caption
        // A typed string's own length: the form `(text || "").length` compiles ahead of time to a
        // lookup on a string with no description, which crashes the optimised build.
        visible: root.values.captionText.length > 0
        values: root.values
        caption: true
        withMeta: false
        maxWidth: root.boxWidth
        width: implicitWidth
        height: visible ? implicitHeight : 0
        conversation: root.conversation
        row: root.row
    }
    Item { width: 1; height: 2 }
    MessageMeta {
        x: root.width - width
        meta: root.meta
        hasOverride: true
        override: Theme.colors.bubbleMeta
        conversation: root.conversation
        row: root.row
    }
}
