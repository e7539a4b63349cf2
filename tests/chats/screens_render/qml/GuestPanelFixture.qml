import QtQuick
import Quillora

// The guest invites panel alone, at the add dialog's content size, with the overlay layer
// over the window (its create sheet and revoke question).
Rectangle {
    id: root
    property GuestInvitesViewModel panel: null
    color: Theme.colors.background

    Rectangle {
        anchors.centerIn: parent
        width: 480
        height: 520
        radius: 28
        color: Theme.colors.menuSurface
        GuestInvitesPanel {
            x: 20
            y: 20
            width: 440
            height: 480
            panel: root.panel
        }
    }
    OverlayLayer { anchors.fill: parent }
}
