import QtQuick
import Quillora

// The bottom of the conversation (its rules: ConversationComposer): the reply strip or the
// edit banner, the mention panel and the writing strip, which is made anew for each mode and
// each edited message ("composer-draft", "composer-edit-<id>").
Column {
    id: root
    property ConversationComposer composer: null
    readonly property Item strip: stripLoader.item

    objectName: "composer-block"

    function focusComposer() {
        if (stripLoader.item)
            stripLoader.item.focusField()
    }

    Connections {
        target: root.composer
        function onFocusComposer() { root.focusComposer() }
    }

    Loader {
        width: root.width
        active: root.composer !== null && root.composer.hasReply
        visible: active
        sourceComponent: ReplyPreview {
            senderName: root.composer.replySender
            preview: root.composer.replyPreview
            onCancel: root.composer.cancelReply()
        }
    }
    Loader {
        width: root.width
        active: root.composer !== null && root.composer.editing
        visible: active
        sourceComponent: MessageEditBanner {
            preview: root.composer.editPreview
            error: root.composer.editError
            saving: root.composer.editSaving
            onCancel: root.composer.cancelEdit()
        }
    }
    MentionPanel {
        width: root.width
        composer: root.composer
    }
    Loader {
        id: stripLoader
        // A new key is a new strip: its state never moves to another text.
        property string key: root.composer ? root.composer.composerKey : ""
        objectName: key
        width: root.width
        focus: true
        onKeyChanged: {
            sourceComponent = null
            sourceComponent = strip
        }
        Component.onCompleted: sourceComponent = strip
    }
    Component {
        id: strip
        MessageComposer {
            model: root.composer ? root.composer.composer : null
            hasAttach: root.composer !== null && root.composer.hasAttach && !root.composer.editing
            hasGif: root.composer !== null && root.composer.hasGif && !root.composer.editing
            keyHandler: (key, modifiers) => root.composer ? root.composer.onComposerKey(key, modifiers) : false
            focus: true
            onAttachRequested: (position) => root.composer.attach(position.x, position.y)
            onGifRequested: (anchor) => root.composer.pickGifAt(anchor.x, anchor.y, anchor.width, anchor.height)
            Component.onCompleted: focusField()
        }
    }
}
