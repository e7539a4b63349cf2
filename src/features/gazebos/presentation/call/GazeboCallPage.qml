import QtQuick
import Quillora

// The call as a page of its own (the compact layout), pushed by the home: its model is made
// with the page and goes with it; the page takes itself off when the call has ended.
GazeboCallScreen {
    id: page
    Component.onCompleted: {
        if (screen === null)
            screen = App.newCallScreen(page, false)
        forceActiveFocus()
    }
}
