import QtQuick
import Quillora

// Invitation cards side by side, one per state: `cards` holds {caption, state} with `state` a
// GazeboInvitationCardState.
Rectangle {
    id: root
    property var cards: []
    color: Theme.colors.chatBackground
    Flow {
        x: 24
        y: 24
        width: root.width - 48
        spacing: 24
        Repeater {
            model: root.cards
            Column {
                required property var modelData
                required property int index
                spacing: 6
                AppText { text: modelData.caption; textStyle: Theme.typography.secondary }
                GazeboInvitationCard {
                    objectName: "card-" + index
                    width: 280
                    gazeboTitle: modelData.state.gazeboTitle
                    statusLine: modelData.state.statusLine
                    isError: modelData.state.isError
                    showAction: modelData.state.showAction
                    busy: modelData.state.busy
                    hasAction: modelData.state.actionEnabled || modelData.state.busy
                    actionKey: modelData.state.actionKey
                    actionLabel: modelData.state.actionLabel
                    busyLabel: modelData.state.busyLabel
                }
            }
        }
    }
}
