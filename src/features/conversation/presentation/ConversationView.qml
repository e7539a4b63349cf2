import QtQuick
import Quillora

// The screen of one open chat, its layers back to front: the timeline over the whole area on
// the pattern background (the transcript viewport, faded under the header and above the
// composer), the jump-to-newest slot, the header (or the selection bar while messages are
// picked), the search or pinned slot under it, and the composer block along the bottom; all of
// it inside the drop-zone slot. While messages are picked every back of the desktop ends the
// selection first.
FocusScope {
    id: root
    property ConversationViewModel conversation: null
    // The compact layout: the header shows the back button and the picture.
    property bool hasBack: false
    // Keeps the scroll position per chat across showings (the home); may be null.
    property var scrollMemory: null
    // Draws one message (its root's `row` receives the row); none: the plain bubble.
    property Component bubble: null
    // The composer block.
    property Component composer: defaultComposerBlock
    // The jump-to-newest button and the search or pinned bar.
    property Component jumpButton: jumpToNewest
    property Component searchOrPinnedBar: searchOrPins
    readonly property real topInset: 58
    readonly property real composerHeight: conversation ? conversation.composerHeight : 72

    objectName: "conversation-view"

    // Rows stop growing in when the platform asks for less motion.
    Binding {
        target: root.conversation
        property: "animationsDisabled"
        value: Kit.disableAnimations
        when: root.conversation !== null
    }

    // Escape in the wide layout (the home maps it only to its compact pages, which it guards).
    Shortcut {
        sequence: "Escape"
        enabled: root.conversation !== null && root.conversation.selecting && !root.hasBack
                 && root.visible
        onActivated: root.conversation.exitSelection()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: root.conversation !== null && root.conversation.selecting && !root.hasBack
        onTapped: root.conversation.exitSelection()
    }

    Item {
        id: dropZone
        objectName: "conversation-layers"
        anchors.fill: parent

        PatternBackground {
            anchors.fill: parent
        }
        Loader {
            id: topBar
            // Drawn over the timeline, reached first with Tab.
            z: 3
            anchors.left: parent.left
            anchors.right: parent.right
            sourceComponent: root.conversation && root.conversation.selecting ? selectionBar : header
        }
        Item {
            id: viewport
            objectName: "transcript-viewport"
            anchors.fill: parent
            TranscriptEdgeFade {
                anchors.fill: parent
                conversation: root.conversation
                fadeTop: root.topInset
                fadeBottom: root.composerHeight + 32
                TimelineList {
                    anchors.fill: parent
                    conversation: root.conversation
                    topInset: root.topInset
                    bottomInset: root.composerHeight
                    scrollMemory: root.scrollMemory
                    bubble: root.bubble
                    view: root
                    focus: true
                }
            }
        }

        Loader {
            objectName: "conversation-jump-slot"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.composerHeight + 4
            sourceComponent: root.jumpButton
        }

        // The search bar while the search is open, else the pinned bar (nothing without pins).
        Component {
            id: searchOrPins
            Loader {
                width: parent ? parent.width : 0
                sourceComponent: root.conversation && root.conversation.searchOpen ? searchBar
                                                                                   : pinnedBar
            }
        }
        Component {
            id: searchBar
            InChatSearchBar { conversation: root.conversation }
        }
        Component {
            id: pinnedBar
            PinnedBar { model: root.conversation ? root.conversation.pinnedBar : null }
        }
        Component {
            id: jumpToNewest
            JumpToNewestButton {
                shown: root.conversation !== null && root.conversation.showJump
                onClicked: root.conversation.goToNewest()
            }
        }
        Component {
            id: header
            ConversationHeader {
                conversation: root.conversation
                hasBack: root.hasBack
                // The bar blurs the transcript that scrolls beneath it, as every bar over a
                // body does.
                backdropSource: viewport
            }
        }
        Component {
            id: selectionBar
            SelectionBar {
                conversation: root.conversation
            }
        }

        Loader {
            objectName: "conversation-search-slot"
            y: root.topInset
            anchors.left: parent.left
            anchors.right: parent.right
            sourceComponent: root.searchOrPinnedBar
        }

        Column {
            id: composerBlock
            objectName: "conversation-composer-block"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            onHeightChanged: if (root.conversation) root.conversation.composerResized(height)
            Component.onCompleted: if (root.conversation) root.conversation.composerResized(height)
            Loader {
                width: parent.width
                active: root.conversation !== null && root.conversation.showsArchivedStrip
                sourceComponent: ThreadArchivedStrip {}
            }
            Loader {
                objectName: "conversation-composer-slot"
                width: parent.width
                sourceComponent: root.composer
            }
        }
        Component {
            id: defaultComposerBlock
            ComposerBlock {
                composer: root.conversation ? root.conversation.composer : null
            }
        }
        // Over everything, catching no pointer events: dropped files are sent at once.
        ConversationDropZone {
            anchors.fill: parent
            z: 10
            composer: root.conversation ? root.conversation.composer : null
        }
    }
}
