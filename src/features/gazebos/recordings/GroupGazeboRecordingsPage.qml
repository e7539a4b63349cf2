import QtQuick
import Quillora

// A group's recordings tab as a page of its own (reached from the demo's open target while the
// group's information screen has no place for it): the navigation bar with "Записи" and its
// back button over the tab.
Rectangle {
    id: page
    property GroupGazeboRecordingsModel model: null
    property string heading: "Записи"

    objectName: "group-gazebo-recordings-page"
    color: Theme.colors.background
    implicitWidth: 480
    implicitHeight: 800
    Accessible.role: Accessible.Pane
    Accessible.name: heading

    Component.onDestruction: if (model) model.dispose()

    AppNavBarLayer {
        id: layer
        anchors.fill: parent
        bar: AppNavBar {
            title: page.heading
            alignLeading: true
            leading: backButton
        }
        body: Item {
            GroupGazeboRecordingsTab {
                anchors.fill: parent
                anchors.topMargin: layer.bar.extent
                model: page.model
            }
        }
    }
    Component {
        id: backButton
        CircleButton {
            objectName: "group-gazebo-recordings-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: Kit.pages.pop()
        }
    }
}
