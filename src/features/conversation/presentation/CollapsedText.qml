import QtQuick
import Quillora

// A long plain text: shown whole with its metadata in a row under it when it is at most 200 px
// high; otherwise folded to 200 px under a mask (opaque to 82 %, then fading out) with the
// "Показать полностью" / "Свернуть" switch (as wide as its wider label) and the metadata in a
// row, or unfolded. The unfolded set lives in the conversation.
Column {
    id: root
    property RowPresentationValues values: RowPresentations.none.values
    property RowPresentationMeta meta: RowPresentations.none.meta
    property bool mine: false
    property real maxWidth: 400
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null

    readonly property bool expanded: values.expanded === true
    readonly property bool overflows: layout.overflows
    readonly property color linkColor: mine ? "white" : Theme.colors.accent
    // The text's markup, size and fold, worked out in C++ and handed to the Text there: the
    // text passes through no script.
    MessageTextLayout {
        id: layout
        spans: root.values.spans
        maxWidth: root.maxWidth
        linkColor: root.linkColor
        folding: true
    }
    readonly property color fadeColor: mine ? Theme.colors.bubbleOutgoing : Theme.colors.bubbleIncoming

    objectName: "collapsed-text"
    width: Math.min(maxWidth, Math.max(layout.width,
                                       overflows ? BubbleText.foldControlWidth() + 8 + metaRow.width
                                                 : metaRow.width))

    Item {
        id: box
        width: root.width
        height: root.overflows && !root.expanded ? 200 : text.height
        clip: true
        Text {
            id: text
            objectName: "message-text"
            width: root.width
            textFormat: Text.RichText // markup-safe: MessageTextSpans escapes each run it wraps
            wrapMode: Text.Wrap
            text: layout.html
            color: root.mine ? "white" : Theme.colors.bubbleIncomingText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(14 * 1.4)
            renderType: Text.QtRendering
            Accessible.ignored: true
            onLinkActivated: (link) => { if (root.conversation) root.conversation.openRun(root.row.messageId, link) }
            HoverHandler {
                cursorShape: text.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
            }
        }
        // The fold's fade: the bubble's own colour over the last 18 % of the box.
        Rectangle {
            visible: root.overflows && !root.expanded
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height * 0.18
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(root.fadeColor.r, root.fadeColor.g, root.fadeColor.b, 0) }
                GradientStop { position: 1; color: root.fadeColor }
            }
        }
    }
    Item { width: 1; height: root.overflows ? 8 : 2 }
    Item {
        width: root.width
        height: Math.max(toggle.visible ? toggle.height : 0, metaRow.height)
        AppButton {
            id: toggle
            objectName: "collapsed-text-toggle"
            visible: root.overflows
            width: BubbleText.foldControlWidth()
            height: label.implicitHeight + 4
            anchors.bottom: parent.bottom
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: label.text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: if (root.conversation) root.conversation.toggleExpanded(root.row.messageId)
            contentItem: AppText {
                id: label
                topPadding: 2
                bottomPadding: 2
                text: root.expanded ? "Свернуть" : "Показать полностью"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                lineHeight: Math.round(13 * 1.35)
                color: root.mine ? "white" : Theme.colors.accent
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing { shown: toggle.activeFocus; controlRadius: 6 }
        }
        MessageMeta {
            id: metaRow
            anchors.right: parent.right
            anchors.rightMargin: -4
            anchors.bottom: parent.bottom
            meta: root.meta
            conversation: root.conversation
            row: root.row
        }
    }
}
