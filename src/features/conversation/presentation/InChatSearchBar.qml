import QtQuick
import Quillora

// The in-chat search bar under the header: the field "Поиск в этом чате" (focused when it
// shows), the counter, "Раньше" (older, +1) and "Позже" (newer, −1); or, when the search
// failed, its text on one line with "Ещё раз". In the field Enter steps older, Shift+Enter
// newer, and Escape closes the search.
Rectangle {
    id: bar
    property ConversationViewModel conversation: null
    readonly property InChatSearchModel search: conversation ? conversation.search : null
    readonly property bool failed: search !== null && search.errorText.length > 0

    objectName: "chat-search-bar"
    height: 48
    color: Theme.colors.surfaceBackground
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.styles.dividerColor
    }
    Component.onCompleted: Qt.callLater(() => { if (field.visible) field.input.forceActiveFocus() })

    Row {
        visible: !bar.failed
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        SearchField {
            id: field
            objectName: "chat-search-field"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - counter.width - older.width - newer.width - 3 * parent.spacing
            hint: "Поиск в этом чате"
            value: bar.search ? bar.search.text : ""
            onChanged: (text) => { if (bar.search) bar.search.ask(text) }
            Keys.onPressed: (event) => {
                if (!bar.search)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    bar.search.step((event.modifiers & Qt.ShiftModifier) ? -1 : 1)
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    bar.conversation.toggleSearch()
                    event.accepted = true
                }
            }
            KeyNavigation.tab: older
        }
        AppText {
            id: counter
            objectName: "chat-search-counter"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(36, implicitWidth)
            horizontalAlignment: Text.AlignHCenter
            text: bar.search ? bar.search.counter : ""
            font.pixelSize: 12
            color: Theme.colors.textTertiary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppIconAction {
            id: older
            objectName: "chat-search-older"
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE070
            iconSize: 18
            tooltip: "Раньше"
            hasAction: bar.search !== null && bar.search.canOlder
            onClicked: bar.search.step(1)
            KeyNavigation.tab: newer
        }
        AppIconAction {
            id: newer
            objectName: "chat-search-newer"
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE06D
            iconSize: 18
            tooltip: "Позже"
            hasAction: bar.search !== null && bar.search.canNewer
            onClicked: bar.search.step(-1)
        }
    }
    Row {
        visible: bar.failed
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 8
        AppText {
            objectName: "chat-search-error"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - retry.width - parent.spacing
            text: bar.search ? bar.search.errorText : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: Theme.colors.danger
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TextButton {
            id: retry
            objectName: "chat-search-retry"
            anchors.verticalCenter: parent.verticalCenter
            label: "Ещё раз"
            onClicked: bar.search.retry()
        }
    }
}
