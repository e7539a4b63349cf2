import QtQuick
import Quillora

// The gazebos screen as a page over the home (the calls section of a narrow window, and
// `--open gazebos`): a tap joins through the home; the window's back closes it.
Item {
    id: page
    property QtObject home: null
    readonly property QtObject screenModel: App.newGazebosScreen(page.home, page, false)

    objectName: "gazebos-page"
    GazebosScreen {
        anchors.fill: parent
        model: page.screenModel
    }
}
