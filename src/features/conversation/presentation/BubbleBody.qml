import QtQuick
import Quillora

// The body of a bubble by its kind (the presentation's `body`), made for the row it is given
// and sized by what it made. Each kind is a file of its own that reads the row, typed, so only
// the hand-over of the row and the width is left to script.
Loader {
    id: bodyLoader
    property TimelineRowBase row: null
    // The widest the body may be, for the kinds that wrap or scale to it.
    property real maxWidth: 400
    readonly property string kind: row ? row.presentationView.body : ""

    sourceComponent: {
        switch (kind) {
        case "album": return album
        case "deletedPlaceholder": return deletedPlaceholder
        case "collapsedText": return collapsedText
        case "snippet": return snippet
        case "gif": return gif
        case "attachment": return attachment
        case "gazeboInvitation": return invitation
        case "largeEmoji": return largeEmoji
        default: return plainText
        }
    }

    Component {
        id: plainText
        BubbleTextBody { row: bodyLoader.row; maxWidth: bodyLoader.maxWidth }
    }
    Component {
        id: deletedPlaceholder
        BubbleDeletedBody { row: bodyLoader.row; maxWidth: bodyLoader.maxWidth }
    }
    Component {
        id: collapsedText
        BubbleCollapsedBody { row: bodyLoader.row; maxWidth: bodyLoader.maxWidth }
    }
    Component {
        id: snippet
        BubbleSnippetBody { row: bodyLoader.row; maxWidth: bodyLoader.maxWidth }
    }
    Component {
        id: gif
        BubbleGifBody { row: bodyLoader.row }
    }
    Component {
        id: attachment
        BubbleAttachmentBody { row: bodyLoader.row }
    }
    Component {
        id: invitation
        BubbleInvitationBody { row: bodyLoader.row }
    }
    Component {
        id: largeEmoji
        BubbleLargeEmojiBody { row: bodyLoader.row }
    }
    Component {
        id: album
        BubbleAlbumBody { row: bodyLoader.row; maxWidth: bodyLoader.maxWidth }
    }
}
