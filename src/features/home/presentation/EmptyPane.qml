import QtQuick
import Quillora

// The detail area of the chats and threads sections while nothing is open: the empty state
// ("Выберите, кому хотели бы написать" under the chats glyph) centred on the dotted pattern.
PatternBackground {
    objectName: "empty-pane"

    EmptyState {
        anchors.centerIn: parent
    }
}
