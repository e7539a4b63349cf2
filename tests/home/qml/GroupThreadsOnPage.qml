import QtQuick
import Quillora

// The threads tab on the page background the group information screen gives its tab pages, so a
// picture of the tab alone shows its rows on the colours they are drawn against in the program.
Rectangle {
    id: page
    property QtObject store: null
    color: Theme.colors.background

    GroupThreadsTab {
        anchors.fill: parent
        store: page.store
        focus: true
    }
}
