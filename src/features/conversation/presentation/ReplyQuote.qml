import QtQuick
import Quillora

// The quoted message at the top of a reply: a rounded box with a 2 px bar, the sender's name
// (not for a deleted original) and the quoted text (italic unless the snapshot is available,
// at most two lines). Tappable, with a click cursor, exactly when navigable: it then opens the
// original. 6 px below it.
AppButton {
    id: root
    property var quote: ({})
    property bool mine: false
    property real maxWidth: 400

    readonly property bool navigable: quote.navigable === true
    readonly property color bar: mine ? "white" : Theme.colors.accent

    objectName: "reply-quote-surface"
    enabled: navigable
    hoverEnabled: navigable
    focusPolicy: navigable ? Qt.StrongFocus : Qt.NoFocus
    implicitWidth: Math.min(maxWidth, Math.max(name.visible ? name.implicitWidth : 0, line.implicitWidth) + 18)
    implicitHeight: column.implicitHeight + 8
    Accessible.role: navigable ? Accessible.Button : Accessible.StaticText
    Accessible.name: "Ответ на сообщение: " + (name.visible ? name.text + ": " : "") + line.text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    background: Rectangle {
        radius: 8
        clip: true
        color: root.mine ? Qt.rgba(1, 1, 1, 0.12) : Theme.colors.border
        Rectangle {
            width: 2
            height: parent.height
            color: root.bar
        }
    }
    contentItem: Item {
        Column {
            id: column
            x: 10
            y: 4
            width: root.width - 18
            AppText {
                id: name
                visible: text.length > 0
                width: parent.width
                text: root.quote.senderName || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                lineHeight: Math.round(11 * 1.35)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.mine ? "white" : Theme.colors.textPrimary
            }
            AppText {
                id: line
                width: parent.width
                text: root.quote.text || ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.italic: root.quote.italic === true
                lineHeight: Math.round(12 * 1.4)
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: root.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.bubbleMeta
            }
        }
    }
    HoverHandler {
        enabled: root.navigable
        cursorShape: Qt.PointingHandCursor
    }
    FocusRing { shown: root.activeFocus; controlRadius: 8 }
}
