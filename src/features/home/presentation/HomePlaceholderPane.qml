import QtQuick
import Quillora

// Where the home places a screen that is not built yet: the placeholder page under the screen's
// type name (`screen`), with, when the place has a way out, a navigation bar whose button closes
// it ("Закрыть") or goes back ("Назад"). `model` holds what the screen will be given; its
// `title` (a chat's, for the information panes) is shown under the type name, so the place is
// recognisable.
Item {
    id: root
    property string screen: ""
    property var model: null
    property bool closable: false
    property bool backArrow: false
    signal closed()

    objectName: "placeholder-" + screen

    PlaceholderPage {
        anchors.fill: parent
        title: root.screen
    }
    AppText {
        objectName: "placeholder-subtitle"
        visible: text.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 36
        width: Math.min(implicitWidth, parent.width - 32)
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.model && root.model.title !== undefined ? root.model.title : ""
        textStyle: Theme.typography.bodyMedium
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    AppNavBar {
        visible: root.closable
        anchors.left: parent.left
        anchors.right: parent.right
        alignLeading: true
        leading: root.closable ? closeButton : null
    }
    Component {
        id: closeButton
        CircleButton {
            objectName: "placeholder-close"
            size: 40
            tooltip: root.backArrow ? "Назад" : "Закрыть"
            glyph: root.backArrow ? 0xE048 : 0xE1B2
            onClicked: root.closed()
        }
    }
}
