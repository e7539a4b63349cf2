import QtQuick
import Quillora

// The top bar while messages are picked, in place of the header: "Выбрано: N", "Отмена" at the
// leading side, then "Скопировать" (when the picked messages have text), "Переслать" (when they
// can be forwarded) and the delete button, always there: "Удалить" in the danger colour, or
// disabled with "В наборе есть чужие сообщения". It takes the keyboard when shown: Escape
// cancels, Ctrl+C copies and Delete asks to delete, each only when offered.
AppNavBar {
    id: bar
    property ConversationViewModel conversation: null
    objectName: "conversation-selection-bar"
    title: conversation ? "Выбрано: " + conversation.selectedCount : ""
    alignLeading: true
    focus: true
    Accessible.role: Accessible.ToolBar
    Accessible.name: title

    Component.onCompleted: forceActiveFocus()
    Keys.onPressed: (event) => {
        if (bar.conversation)
            event.accepted = bar.conversation.selectionBarKey(event.key, event.modifiers)
    }

    leading: Component {
        CircleButton {
            objectName: "conversation-selection-close"
            size: 40
            tooltip: "Отмена"
            glyph: 0xE1B2
            onClicked: if (bar.conversation) bar.conversation.exitSelection()
        }
    }
    trailing: Component {
        Row {
            spacing: 8
            CircleButton {
                objectName: "selection-copy"
                visible: bar.conversation !== null && bar.conversation.canCopySelection
                size: 40
                tooltip: "Скопировать"
                glyph: 0xE09E
                onClicked: bar.conversation.copySelection()
            }
            CircleButton {
                objectName: "selection-forward"
                visible: bar.conversation !== null && bar.conversation.canForwardSelection
                size: 40
                tooltip: "Переслать"
                glyph: 0xE229
                onClicked: bar.conversation.forwardSelection()
            }
            CircleButton {
                readonly property bool allowed: bar.conversation !== null
                                                && bar.conversation.canDeleteSelection
                objectName: "selection-delete"
                size: 40
                hasAction: allowed
                tooltip: allowed ? "Удалить" : "В наборе есть чужие сообщения"
                glyph: 0xE18E
                iconColor: Theme.colors.danger
                onClicked: bar.conversation.deleteSelection()
                // A disabled button still tells why when hovered.
                HoverHandler { id: deleteHover }
                AppTooltip {
                    message: parent.tooltip
                    shown: !parent.allowed && deleteHover.hovered
                }
            }
        }
    }
}
