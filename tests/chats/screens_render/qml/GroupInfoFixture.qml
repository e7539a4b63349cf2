import QtQuick
import Quillora

// The group information screen in a window with the overlay layer over it (its menus, dialogs
// and toasts).
Rectangle {
    id: root
    property GroupInfoViewModel model: null
    color: Theme.colors.background

    GroupInfoScreen {
        anchors.fill: parent
        model: root.model
    }
    OverlayLayer { anchors.fill: parent }
}
