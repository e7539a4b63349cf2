import QtQuick
import Quillora

// The surface of the workspace screens' bottom sheets: menuSurface with 24 rounded top
// corners, 20 inside, the content in a column as wide as the sheet that scrolls when the
// window is too low. `finished(result)` closes the sheet.
Item {
    id: sheet
    default property alias content: column.data
    signal finished(var result)

    implicitWidth: 560
    implicitHeight: Math.min(column.implicitHeight + 40, 640)

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -24
        radius: 24
        color: Theme.colors.menuSurface
        border.width: 1
        border.color: Theme.colors.border
    }
    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: 12
        }
    }
}
