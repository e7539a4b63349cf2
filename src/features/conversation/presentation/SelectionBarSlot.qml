import QtQuick
import Quillora

// The top bar while messages are picked: how many, and the way out. The copy, forward and
// delete actions join it with the selection bar.
AppNavBar {
    id: bar
    property ConversationViewModel conversation: null
    objectName: "conversation-selection-bar"
    title: conversation ? "Выбрано: " + conversation.selectedCount : ""
    alignLeading: true
    leading: Component {
        CircleButton {
            objectName: "conversation-selection-close"
            size: 40
            tooltip: "Отменить выбор"
            glyph: 0xE1B2
            onClicked: if (bar.conversation) bar.conversation.exitSelection()
        }
    }
}
