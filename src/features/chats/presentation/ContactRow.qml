import QtQuick
import Quillora

// A person without a visible direct chat, among the chat list's rows (key "contact-<id>"): the
// person's card at the row's picture size, dense in the wide sidebar. A tap opens the direct
// chat (not while it is being opened); the avatar shows the person's profile card.
WorkspaceContactCard {
    id: root
    property var values: null
    property int index: -1
    property ChatListPaneModel pane: null

    user: values ? values.user : null
    avatarSize: values && values.dense === false ? 56 : 40
    compact: false
    flush: true
    hasTap: true
    hasAvatarTap: true
    busy: values ? values.busy : false
    onTapped: if (pane) pane.activate(index)
    onAvatarTapped: if (pane) pane.activateAvatar(index)
}
