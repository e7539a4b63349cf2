import QtQuick
import Quillora

// The content frame of a context-menu bottom sheet (touch platforms): a 20 px strip with a
// centred 36 x 4 handle (radius 2, textSubtle), then the content.
Column {
    id: sheet
    default property alias content: body.data
    width: parent ? parent.width : 360

    Item {
        objectName: "context-menu-drag-handle"
        width: sheet.width
        height: 20
        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 4
            radius: 2
            color: Theme.colors.textSubtle
        }
    }
    Item {
        id: body
        width: sheet.width
        height: childrenRect.height
    }
}
