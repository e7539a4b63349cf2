import QtQuick
import Quillora

// The right-hand detail pane of wide layouts. Code inside asks `Kit.detailPaneOf(item)`
// (DetailPane.of) to drop its back button; pane modals cover only this region.
Item {
    id: pane
    readonly property bool isDetailPane: true
    default property alias content: region.data

    Item {
        id: region
        anchors.fill: parent
    }
    Component.onCompleted: Kit.registerPane(pane)
    Component.onDestruction: Kit.unregisterPane(pane)
}
