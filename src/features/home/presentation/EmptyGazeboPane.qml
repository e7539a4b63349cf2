import QtQuick
import Quillora

// The calls section's detail area while no call is active or being joined: the tile with a
// voice glyph and "Выберите беседку слева, чтобы подключиться" in the secondary text colour,
// centred on the dotted pattern.
PatternBackground {
    objectName: "empty-gazebo-pane"

    EmptyState {
        anchors.centerIn: parent
        glyph: 0xE55A
        text: "Выберите беседку слева, чтобы подключиться"
        textColor: Theme.colors.textSecondary
    }
}
