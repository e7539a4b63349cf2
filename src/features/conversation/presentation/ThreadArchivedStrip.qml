import QtQuick
import Quillora

// Above the composer of an archived thread: a full-width rounded strip with the archive icon and
// "Ветка в архиве — новое сообщение вернёт её" (12 px).
Item {
    id: root
    implicitHeight: strip.height + 8
    Rectangle {
        id: strip
        objectName: "thread-archived-strip"
        x: 12
        width: root.width - 24
        height: labelText.height + 16
        radius: 10
        color: Theme.colors.plateSurface
        Icon {
            id: icon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE041
            size: 16
            color: Theme.colors.textSecondary
        }
        AppText {
            id: labelText
            anchors.left: icon.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            text: "Ветка в архиве — новое сообщение вернёт её"
            font.pixelSize: 12
            lineHeight: Math.round(12 * 1.4)
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
