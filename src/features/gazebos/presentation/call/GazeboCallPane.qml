import QtQuick
import Quillora

// The call as the wide layout's pane beside the gazebo list: its model is made with the pane
// and goes with it; the pane never closes itself.
GazeboCallScreen {
    id: pane
    Component.onCompleted: {
        if (screen === null)
            screen = App.newCallScreen(pane, true)
    }
}
