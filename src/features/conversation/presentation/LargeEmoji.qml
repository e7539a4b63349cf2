import QtQuick
import Quillora

// An emoji-only text drawn large (68, 48, 40, 34 or 30 px by count, line height 1.2, never
// scaled by the text size setting) with the metadata row beside it, bottoms aligned, 8 px
// apart. A single emoji in the timeline is a live emoji.
Flow {
    id: root
    property RowPresentationValues values: RowPresentations.none.values
    property RowPresentationMeta meta: RowPresentations.none.meta
    property bool live: false
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null

    spacing: 8
    layoutDirection: Qt.RightToLeft
    width: Math.min(420, glyphBox.width + 8 + metaRow.width)

    Item {
        id: metaBox
        width: metaRow.width
        height: glyphBox.height
        MessageMeta {
            id: metaRow
            y: parent.height - height - 4
            meta: root.meta
            hasOverride: true
            override: Theme.colors.textSecondary
            conversation: root.conversation
            row: root.row
        }
    }
    Item {
        id: glyphBox
        width: root.live ? live.width : glyph.implicitWidth
        height: root.live ? live.height : glyph.implicitHeight
        Text {
            id: glyph
            objectName: "message-text"
            visible: !root.live
            text: root.values.glyph || ""
            textFormat: Text.PlainText
            font.pixelSize: root.values.size || 68
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round((root.values.size || 68) * 1.2)
        }
        LiveEmoji {
            id: live
            visible: root.live
            active: root.live
            emoji: root.values.text || ""
            glyph: root.values.glyph || ""
            conversation: root.conversation
            row: root.row
        }
    }
}
