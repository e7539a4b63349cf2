import QtQuick
import Quillora

// The strip over the composer while an own message is edited: the pencil in the accent colour,
// "Редактирование", then the failure (danger colour) or the message's text; a 12 px spinner
// while the save runs, else the close button "Отменить редактирование".
Item {
    id: root
    property string preview: ""
    property string error: ""
    property bool saving: false
    signal cancel()

    objectName: "message-edit-banner"
    implicitHeight: box.height + 8
    Rectangle {
        id: box
        x: 16
        y: 8
        width: root.width - 32
        height: 48
        radius: 12
        color: Theme.colors.hoverSurface
        border.width: 1
        border.color: Theme.colors.border
        Icon {
            id: pencil
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE1F9
            size: 16
            color: Theme.colors.accent
        }
        Column {
            x: pencil.x + pencil.width + 10
            width: box.width - x - 44
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: "Редактирование"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.colors.accent
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                objectName: "message-edit-banner-line"
                width: parent.width
                text: root.error.length > 0 ? root.error : root.preview
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.error.length > 0 ? Theme.colors.danger : Theme.colors.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: root.error.length > 0 ? Accessible.AlertMessage : Accessible.StaticText
                Accessible.name: text
            }
        }
        ProgressSpinner {
            objectName: "message-edit-banner-spinner"
            visible: root.saving
            width: 12
            height: 12
            x: box.width - 12 - 16
            anchors.verticalCenter: parent.verticalCenter
        }
        CircleButton {
            objectName: "message-edit-banner-cancel"
            visible: !root.saving
            x: box.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            size: 28
            glyph: 0xE1B2
            iconSize: 14
            iconColor: Theme.colors.textTertiary
            tooltip: "Отменить редактирование"
            onClicked: root.cancel()
        }
    }
}
