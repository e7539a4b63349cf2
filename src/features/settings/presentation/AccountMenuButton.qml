import QtQuick
import Quillora

// The round account button of the settings header ("Меню аккаунта"): opens "Выйти" and
// "Удалить аккаунт" at its bottom-right corner through the window's overlays.
CircleButton {
    id: button
    property var menu: App.newAccountMenu(button)

    objectName: "account-menu-button"
    tooltip: "Меню аккаунта"
    glyph: 0xE0B7 // ellipsis-vertical
    size: 40
    hasAction: menu !== null
    onClicked: {
        if (!menu || width <= 0)
            return
        const corner = button.mapToItem(null, width, height)
        menu.requestMenu(corner.x, corner.y)
    }
}
