import QtQuick
import Quillora

// The invite sheet as the call screen opens it: given the screen (`screen`, whose
// `excludedUserIds` follow the call), it makes its own model over the workspace's people and
// keeps the people of the call out of it while the sheet is open.
GazeboInviteSheet {
    id: callSheet
    property QtObject screen: null

    Component.onCompleted: model = App.newGazeboInviteSheet(
                               callSheet, callSheet.screen ? callSheet.screen.excludedUserIds : [])
    Binding {
        target: callSheet.model
        property: "excludedUserIds"
        value: callSheet.screen ? callSheet.screen.excludedUserIds : []
        when: callSheet.model !== null && callSheet.screen !== null
    }
}
