import QtQuick
import Quillora

// The GIF picker of a touch platform, in the kit's context-menu sheet as wide as the window:
// the drag-handle strip, then the panel `contentHeight` high ("gif-picker-height"), above an
// inset as high as the keyboard was. A pick closes the sheet with the GIF.
Rectangle {
    id: sheet
    property QtObject store: null
    property real contentHeight: 336
    property real keyboardInset: 0
    readonly property alias panel: panel
    signal finished(var result)

    implicitWidth: 360
    implicitHeight: frame.implicitHeight + keyboardInset
    color: Theme.colors.menuSurface
    radius: 20
    // Only the top corners are round: the sheet stands on the window's bottom edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheet.radius
        color: sheet.color
    }

    ContextMenuSheet {
        id: frame
        width: sheet.width
        Item {
            objectName: "gif-picker-height"
            width: sheet.width
            height: sheet.contentHeight
            GifPanel {
                id: panel
                anchors.fill: parent
                store: sheet.store
                onPicked: (gif) => sheet.finished(gif)
            }
        }
    }
}
