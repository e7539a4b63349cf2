import QtQuick
import Quillora

// The direct chat's more sheet: the sheet colour with 16 rounded top corners and two rows,
// "Архивировать чат" (the archive icon in the secondary colour) and "Удалить чат" (icon and text
// in the danger colour). A row closes the sheet with "archive" or "delete"; Escape or a tap
// outside closes it without a choice.
Item {
    id: sheet
    signal finished(var result)

    objectName: "direct-chat-info-more-sheet"
    implicitWidth: 560
    implicitHeight: rows.implicitHeight + 24
    Accessible.role: Accessible.Dialog
    Accessible.name: "Дополнительные действия"

    Component.onCompleted: archiveRow.forceActiveFocus()

    component SheetRow: AppButton {
        id: row
        property string choice: ""
        property string label: ""
        property int glyph: 0
        property bool danger: false
        objectName: "direct-chat-info-more-" + choice
        width: rows.width
        height: 52
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: label
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: sheet.finished(choice)
        background: Rectangle {
            color: row.hovered || row.pressed || row.activeFocus ? Theme.listState.hover
                                                                 : "transparent"
        }
        contentItem: Item {
            Icon {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                glyph: row.glyph
                size: 20
                color: row.danger ? Theme.colors.danger : Theme.colors.textSecondary
            }
            AppText {
                x: 56
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                font.pixelSize: 15
                color: row.danger ? Theme.colors.danger : Theme.colors.textPrimary
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -16
        radius: 16
        color: Theme.colors.menuSurface
        border.width: 1
        border.color: Theme.colors.border
    }
    Column {
        id: rows
        y: 12
        width: parent.width
        SheetRow {
            id: archiveRow
            choice: "archive"
            label: "Архивировать чат"
            glyph: 0xE041 // archive
            KeyNavigation.down: deleteRow
        }
        SheetRow {
            id: deleteRow
            choice: "delete"
            label: "Удалить чат"
            glyph: 0xE18E // trash-2
            danger: true
            KeyNavigation.up: archiveRow
        }
    }
}
