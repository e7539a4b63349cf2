import QtQuick
import Quillora

// A notice of the call screen and of the audio devices dialog: an amber icon (16) beside the
// message (13 px), the buttons (`actions`) right-aligned under it, 4 apart; on the surface
// colour with corners of 8, 12 inside. The 12 of space below belong to whoever stacks notices.
Rectangle {
    id: notice
    property int glyph: 0xE193
    property string message: ""
    default property alias actions: buttons.data

    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: Theme.colors.cardSurface
    Accessible.role: Accessible.Grouping
    Accessible.name: message

    Column {
        id: column
        x: 12
        y: 12
        width: notice.width - 24
        spacing: 4
        Row {
            width: parent.width
            spacing: 8
            Icon {
                id: icon
                glyph: notice.glyph
                size: 16
                color: Theme.colors.warning
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                width: parent.width - icon.width - 8
                text: notice.message
                textFormat: Text.PlainText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 4
            visible: children.length > 0
        }
    }
}
