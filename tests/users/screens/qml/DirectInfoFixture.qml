import QtQuick
import Quillora

// The direct chat's information screen in a window with the overlay layer over it (its more
// sheet and delete dialog).
Rectangle {
    id: root
    property DirectChatInfoModel model: null
    color: Theme.colors.background

    DirectChatInfoScreen {
        anchors.fill: parent
        model: root.model
    }
    OverlayLayer { anchors.fill: parent }
}
