import QtQuick
import Quillora

// Above the oldest row: a 16 px ring while older history loads, an 8 px gap while there is more
// on the server, the thread's root card, or "Начало переписки" (11 px) with 16 px below.
Item {
    id: root
    // "loadingOlder", "more", "root" or "start".
    property string state_: "start"
    property Component rootCard: null
    implicitHeight: state_ === "loadingOlder" ? 16 + 24
                  : state_ === "more" ? 8
                  : state_ === "root" ? (card.item ? card.item.height : 0)
                  : start.height + 16
    ProgressSpinner {
        anchors.centerIn: parent
        visible: root.state_ === "loadingOlder"
    }
    Loader {
        id: card
        width: parent.width
        active: root.state_ === "root"
        sourceComponent: root.rootCard
    }
    AppText {
        id: start
        objectName: "top-of-history"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.state_ === "start"
        text: "Начало переписки"
        font.pixelSize: 11
        lineHeight: Math.round(11 * 1.4)
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
