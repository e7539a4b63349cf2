import QtQuick
import Quillora

// One square tile of the media grid: the muted background until the picture is fetched (once
// per attachment, by the pane's model), then the picture decoded at the cell's size off the UI
// thread and cropped to the square; a video carries a dark badge with the play icon and its
// duration. A click, Enter or Space opens the viewer or the player. The tiles of a row of the
// grid (ChatMediaRow) stay with the row when the list recycles it and take the entries of its
// new place.
// The entry's values (attachmentId, fileName, thumbnail, duration, video, entryIndex) and the
// pane's model (`paneModel`: asking for the picture of each entry shown, `activate()`) live in
// ChatMediaTileBase, so a recycled row's tiles leave the script engine nothing to collect.
ChatMediaTileBase {
    id: tile
    required attachmentId
    required fileName
    required thumbnail
    required duration
    required video
    required entryIndex
    // The grid's keyboard is on this tile.
    property bool current: false
    property real gap: 2
    signal tapped()

    objectName: "chat-media-" + attachmentId
    activeFocusOnTab: false
    Accessible.role: Accessible.Button
    Accessible.name: fileName
    Accessible.onPressAction: activate()


    // The muted square only until the picture has arrived. The picture covers the cell itself
    // (the crop is its own source rectangle, decoded at the cell's size so it is drawn 1:1), so
    // nothing clips, and a shown tile is a single picture for the scene graph to draw.
    Rectangle {
        id: cell
        x: tile.gap / 2
        y: tile.gap / 2
        width: tile.width - tile.gap
        height: tile.height - tile.gap
        color: Theme.colors.mutedSurface
        visible: picture.status !== Image.Ready
    }
    Image {
        id: picture
        x: cell.x
        y: cell.y
        width: cell.width
        height: cell.height
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(Math.ceil(cell.width), Math.ceil(cell.height))
        source: tile.thumbnail
        visible: status === Image.Ready
    }
    Rectangle {
        x: cell.x
        y: cell.y
        width: cell.width
        height: cell.height
        visible: tap.pressed || hover.hovered
        color: Theme.colors.textPrimary
        opacity: tap.pressed ? 0.12 : 0.05
    }
    // Made for videos only: most tiles are pictures.
    Loader {
        active: tile.video
        x: cell.x + 6
        y: cell.y + cell.height - 20 - 6
        sourceComponent: Rectangle {
            height: 20
            width: badgeRow.implicitWidth + 10
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.6)
            Row {
                id: badgeRow
                x: 5
                height: parent.height
                spacing: 3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: 0xE13C // play
                    size: 11
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.duration.length > 0
                    text: tile.duration
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    renderType: Text.QtRendering
                }
            }
        }
    }
    Rectangle {
        x: cell.x
        y: cell.y
        width: cell.width
        height: cell.height
        visible: tile.current
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.accent
    }
    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: {
            tile.tapped()
            tile.activate()
        }
    }
}
