import QtQuick
import Quillora

// The first thing of a thread's history: the message the thread hangs on ("Начало ветки", the
// sender, the text or "Сообщение удалено", at most six lines) and "Перейти к сообщению в
// группе"; a tap anywhere opens the message in its group. Centred, at most 560 px.
Item {
    id: root
    property string senderName: ""
    property string text: ""
    property bool deleted: false
    signal open()

    implicitHeight: card.height + 4 + 16
    AppButton {
        id: card
        objectName: "thread-root-card"
        y: 4
        x: (root.width - width) / 2
        width: Math.min(560, root.width - 24)
        height: column.implicitHeight + 20
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Начало ветки" + (root.senderName.trim().length > 0 ? ", " + root.senderName.trim() : "")
                         + ": " + (root.deleted ? "Сообщение удалено" : root.text)
                         + ". Перейти к сообщению в группе"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: root.open()
        background: Rectangle {
            radius: 14
            color: card.hovered ? Theme.colors.hoverSurface : Theme.colors.cardSurface
            border.width: 1
            border.color: Theme.colors.border
        }
        contentItem: Item {
            Column {
                id: column
                x: 14
                y: 10
                width: card.width - 28
                Row {
                    width: parent.width
                    spacing: 6
                    Icon {
                        glyph: 0xE40D
                        size: 13
                        color: Theme.colors.accent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        id: head
                        text: "Начало ветки"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        lineHeight: Math.round(11 * 1.35)
                        color: Theme.colors.accent
                    }
                    AppText {
                        visible: root.senderName.trim().length > 0
                        width: Math.min(implicitWidth, column.width - head.implicitWidth - 19)
                        text: " · " + root.senderName.trim()
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        lineHeight: Math.round(11 * 1.35)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.colors.textSecondary
                    }
                }
                Item { width: 1; height: 6 }
                AppText {
                    width: parent.width
                    text: root.deleted ? "Сообщение удалено" : root.text
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.italic: root.deleted
                    lineHeight: Math.round(14 * 1.4)
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 6
                    color: root.deleted ? Theme.colors.textTertiary : Theme.colors.textPrimary
                }
                Item { width: 1; height: 8 }
                AppText {
                    text: "Перейти к сообщению в группе"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    lineHeight: Math.round(12 * 1.35)
                    color: Theme.colors.accent
                }
            }
        }
        FocusRing { shown: card.activeFocus; controlRadius: 14 }
    }
}
