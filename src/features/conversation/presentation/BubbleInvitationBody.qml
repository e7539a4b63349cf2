import QtQuick
import Quillora

// A gazebo invitation's card.
GazeboInvitationCard {
    id: card
    property TimelineRowBase row: null
    readonly property RowPresentationValues values: row ? row.presentationView.values
                                                        : RowPresentations.none.values
    objectName: values.cardKey.length > 0 ? values.cardKey : "gazebo-invitation-card"
    width: 360
    gazeboTitle: values.gazeboTitle
    statusLine: values.statusLine
    isError: values.isError
    showAction: values.showAction
    busy: values.busy
    hasAction: values.hasAction
    actionKey: values.actionKey
    actionLabel: values.actionLabel
    busyLabel: values.busyLabel
    onAction: if (card.row && card.row.hasConversation) card.row.conversation.acceptInvitation(card.row.messageId)
}
