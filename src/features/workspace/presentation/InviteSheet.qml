import QtQuick
import Quillora

// The frame of an invite offer over the whole window: the palette's backdrop colour on every
// pixel, and centred on it a card at most 360 wide with 20 rounded corners, a border, the
// surface colour and 20 inside, keyed `key`, laying its rows out in a column as wide as the
// card; the card scrolls with 20 around it when the window is too low. The workspace's and a
// group's invite offers share it.
Rectangle {
    id: sheet
    property string key: "invite-sheet"
    default property alias rows: column.data

    color: Theme.colors.scrim
    // Takes every pointer event, so nothing beneath reacts.
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 40)
        boundsBehavior: Flickable.StopAtBounds
        Rectangle {
            id: card
            objectName: sheet.key
            width: Math.min(360, flick.width - 40)
            height: column.implicitHeight + 40
            x: Math.round((flick.width - width) / 2)
            y: Math.max(20, Math.round((flick.height - height) / 2))
            radius: 20
            color: Theme.colors.cardSurface
            border.width: 1
            border.color: Theme.colors.border
            Accessible.role: Accessible.Dialog
            Column {
                id: column
                x: 20
                y: 20
                width: card.width - 40
                spacing: 12
            }
        }
    }
}
