import QtQuick
import Quillora

// The reactions a message menu offers: one 36 px cell per choice on a raised rounded surface
// (radius 22), the chosen one on a round accent tint; it opens scrolled so the chosen cell is
// centred (`initialOffset`, worked out in C++), and a mouse wheel scrolls it sideways. Each cell
// is a button named by its emoji; `picked(emoji)` reports a choice.
Item {
    id: strip
    property var choices: []
    property string chosen: ""
    property real listWidth: 288
    property real initialOffset: 0
    signal picked(var emoji)

    objectName: "message-reaction-strip"
    implicitWidth: listWidth
    implicitHeight: 36
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: Theme.colors.menuSurface
    }
    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: strip.choices
        Component.onCompleted: contentX = strip.initialOffset
        delegate: AppButton {
            id: cell
            required property var modelData
            readonly property bool isChosen: modelData === strip.chosen
            objectName: "reaction-choice-" + modelData
            width: 36
            height: 36
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: modelData
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
            Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            onClicked: strip.picked(modelData)
            background: Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 32
                radius: 16
                color: cell.isChosen
                       ? Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b,
                                 Theme.colors.dark ? 0.14 : 0.12)
                       : (cell.hovered || cell.visualFocus) ? Theme.colors.hoverSurface : "transparent"
            }
            contentItem: Text {
                text: cell.modelData
                textFormat: Text.PlainText
                font.pixelSize: 20
                color: Theme.colors.textPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    WheelHandler {
        target: null
        orientation: Qt.Vertical
        onWheel: (event) => {
            list.contentX = Math.max(0, Math.min(list.contentWidth - list.width,
                                                 list.contentX - event.angleDelta.y / 8))
        }
    }
}
