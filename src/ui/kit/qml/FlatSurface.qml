import QtQuick
import Quillora

// A plain panel: `color` (hoverSurface), corner radius, a 1 px border only when `bordered`,
// and `padding` around the content.
Rectangle {
    id: root
    default property alias content: body.data
    property real padding: 0
    property color borderColor: Theme.colors.border
    property bool bordered: false

    color: Theme.colors.hoverSurface
    border.width: bordered ? 1 : 0
    border.color: borderColor
    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
