import QtQuick
import Quillora

// A text message's body: its text with the metadata, and the link's preview card under it
// when the message has one.
Column {
    id: textBody
    property TimelineRowBase row: null
    property real maxWidth: 400
    readonly property RowPresentation view: row ? row.presentationView : RowPresentations.none
    readonly property bool hasCard: view.values.hasLinkCard
    width: hasCard ? maxWidth : text.implicitWidth
    MessageText {
        id: text
        width: implicitWidth
        height: implicitHeight
        spans: textBody.view.values.spans
        meta: textBody.view.meta
        mine: textBody.row ? textBody.row.mine : false
        maxWidth: textBody.maxWidth
        conversation: textBody.row ? textBody.row.conversation : null
        messageId: textBody.row ? textBody.row.messageId : ""
    }
    Loader {
        active: textBody.hasCard
        width: textBody.maxWidth
        sourceComponent: LinkPreviewCard {
            card: textBody.view.values.linkCard
            mine: textBody.row ? textBody.row.mine : false
            maxWidth: parent ? parent.width : 400
            onClicked: if (textBody.row && textBody.row.hasConversation && (card.anchor || "").length > 0)
                           textBody.row.conversation.openRun(textBody.row.messageId, card.anchor)
        }
    }
}
