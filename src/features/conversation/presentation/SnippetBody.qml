import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillora

// A code snippet: a header (code icon, title, language in monospace, the copy button) over a
// code area at most 240 px high that scrolls both ways (monospace 12.5 px, line height 1.45,
// never wrapped). At most 400 px wide. The copy button reads "Скопировано" for 2 s after a copy.
Column {
    id: root
    property var values: ({})
    property bool mine: false
    property real maxWidth: 400
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null

    readonly property bool copied: conversation !== null && root.row !== null
                                 && conversation.copiedSnippet === root.row.messageId
    readonly property color muted: mine ? Qt.rgba(1, 1, 1, 0.72) : Theme.colors.textSecondary
    readonly property string mono: "JetBrains Mono, SF Mono, Menlo, Consolas, Cascadia Mono, DejaVu Sans Mono, Roboto Mono, monospace"

    objectName: "snippet-body"
    width: Math.min(400, maxWidth)

    Item { width: 1; height: 2 }
    Item {
        width: root.width
        height: Math.max(titleColumn.implicitHeight, copy.implicitHeight)
        Icon {
            id: codeIcon
            glyph: 0xE098
            size: 15
            color: root.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: titleColumn
            x: codeIcon.width + 7
            width: parent.width - x - 6 - copy.width
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                width: parent.width
                text: root.values.title || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                lineHeight: Math.round(13 * 1.3)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.mine ? "white" : Theme.colors.textPrimary
            }
            Text {
                width: parent.width
                text: root.values.language || ""
                textFormat: Text.PlainText
                font.family: root.mono
                font.pixelSize: 11
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(11 * 1.35)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.muted
            }
        }
        AppButton {
            id: copy
            objectName: "snippet-copy"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            enabled: !root.copied
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            implicitWidth: copyRow.implicitWidth + 16
            implicitHeight: copyRow.implicitHeight + 10
            Accessible.role: Accessible.Button
            Accessible.name: root.copied ? "Код скопирован" : "Скопировать код"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: if (root.conversation) root.conversation.copySnippet(root.row.messageId)
            background: Rectangle {
                radius: 8
                color: copy.hovered && copy.enabled ? Theme.colors.hoverSurface : "transparent"
            }
            contentItem: Item {
                Row {
                    id: copyRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        glyph: root.copied ? 0xE06C : 0xE09E
                        size: 14
                        color: root.muted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        text: root.copied ? "Скопировано" : "Копировать"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        lineHeight: Math.round(11 * 1.3)
                        color: root.muted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            FocusRing { shown: copy.activeFocus; controlRadius: 8 }
        }
    }
    Item { width: 1; height: 6 }
    Rectangle {
        objectName: "snippet-code"
        width: root.width
        height: Math.min(240, code.implicitHeight + 16)
        radius: 10
        color: root.mine ? Qt.rgba(0, 0, 0, 0.22) : Theme.colors.insetSurface
        clip: true
        Flickable {
            id: flick
            x: 10
            y: 8
            width: parent.width - 20
            height: parent.height - 16
            contentWidth: code.implicitWidth
            contentHeight: code.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Basic.ScrollBar.vertical: Basic.ScrollBar { policy: flick.contentHeight > flick.height ? Basic.ScrollBar.AlwaysOn : Basic.ScrollBar.AlwaysOff }
            Text {
                id: code
                text: root.values.source || ""
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font.family: root.mono
                // 12.5 px asked; a pixel size is whole in Qt Quick.
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(12.5 * 1.45)
                color: root.mine ? "white" : Theme.colors.textPrimary
            }
        }
    }
}
