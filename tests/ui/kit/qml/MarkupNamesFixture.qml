import QtQuick
import Quillora

// Names from other people drawn by the kit: a gazebo's title in the bar, a person's direct chat
// hosted by another workspace in a row with its mark, the mark's tooltip, and the window's
// overlays (a confirmation and a toast) over them.
Rectangle {
    id: root
    property string gazeboName: ""
    property string workspaceName: ""
    property string personName: ""

    color: Theme.colors.background

    Column {
        width: parent.width
        spacing: 16
        AppNavBar {
            objectName: "markup-nav-bar"
            width: parent.width
            title: root.gazeboName
            subtitle: root.personName
        }
        ChatTitleWithMark {
            x: 16
            width: parent.width - 32
            title: root.personName
            external: true
            workspaceName: root.workspaceName
            titleKey: "markup-person"
            markKey: "markup-workspace"
        }
        Item {
            x: 16
            width: 200
            height: 40
            AppTooltip {
                objectName: "markup-tooltip"
                message: "Чат пространства «" + root.workspaceName + "»"
                shown: true
                delay: 0
            }
        }
    }
    OverlayLayer { anchors.fill: parent }
}
