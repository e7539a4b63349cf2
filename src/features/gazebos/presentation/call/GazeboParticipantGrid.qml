import QtQuick
import Quillora

// The tiles of the call's people in the area it fills ("gazebo-participant-area"): every tile
// of the size the rules give for the count and the area's width (320 x 180 at most), 12 apart
// both ways, as many to a row as fit, the block centred both ways; the grid
// ("gazebo-participant-grid") scrolls when the block is taller than the area. Delegates are
// reused.
Item {
    id: area
    property GazeboCallScreenModel screen: null
    readonly property size tile: screen ? screen.tileSize(grid.count, width) : Qt.size(320, 180)
    readonly property int perRow: Math.max(1, Math.floor((width + 12) / (tile.width + 12)))
    readonly property int columns: Math.max(1, Math.min(grid.count, perRow))
    readonly property real blockWidth: columns * (tile.width + 12) - 12
    readonly property real blockHeight: Math.ceil(grid.count / perRow) * (tile.height + 12) - 12

    objectName: "gazebo-participant-area"

    GridView {
        id: grid
        objectName: "gazebo-participant-grid"
        x: Math.max(0, (area.width - area.blockWidth) / 2)
        y: Math.max(0, (area.height - area.blockHeight) / 2)
        // The cells carry the 12 after each tile; the last column's reaches past the block.
        width: area.columns * (area.tile.width + 12)
        height: Math.max(0, Math.min(area.height, area.blockHeight))
        model: area.screen ? area.screen.participants : null
        cellWidth: area.tile.width + 12
        cellHeight: area.tile.height + 12
        clip: area.blockHeight > area.height
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: false
        Accessible.role: Accessible.List
        Accessible.name: "Участники"

        delegate: GazeboParticipantTile {
            width: area.tile.width
            height: area.tile.height
        }
    }
}
