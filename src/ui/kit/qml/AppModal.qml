import QtQuick
import QtQuick.Templates as T
import Quillora

// The frame of a small modal dialog: menuSurface, radius 28, content at most maxWidth x
// maxHeight padded by 20: a header (title 16 px semibold and a close button, key
// "app-modal-close") over a 16 px gap and the body, which gets only the height left.
// Close with `finished(result)`; the close button emits `dismissed()`.
Item {
    id: modal
    property string title: ""
    property real maxWidth: 460
    property real maxHeight: 680
    default property alias body: bodySlot.data
    // The body's natural height (set by content whose height depends on its width).
    property real bodyHeight: bodySlot.childrenRect.height
    signal finished(var result)
    signal dismissed()

    readonly property real contentHeight: Math.min(maxHeight, 40 + 16 + bodyHeight + 40)
    implicitWidth: maxWidth
    implicitHeight: contentHeight
    // A screen reader announces the dialog by its title.
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Shadows {
        radius: 28
        shadows: [{ color: Qt.rgba(0, 0, 0, 0.2), dx: 0, dy: 6, blur: 18, spread: 0 }]
    }
    Rectangle {
        anchors.fill: parent
        radius: 28
        color: Theme.colors.menuSurface
    }
    Item {
        id: header
        x: 20
        y: 20
        width: modal.width - 40
        height: 40
        AppText {
            anchors.left: parent.left
            anchors.right: close.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: modal.title
            textStyle: Theme.typography.modalTitle
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppIconAction {
            id: close
            objectName: "app-modal-close"
            anchors.right: parent.right
            anchors.rightMargin: -8
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE1B2
            iconSize: 22
            iconColor: Theme.colors.textSecondary
            highlightRadius: 20
            tooltip: "Закрыть"
            onClicked: modal.dismissed()
        }
    }
    Item {
        id: bodySlot
        x: 20
        y: header.y + header.height + 16
        width: modal.width - 40
        height: Math.max(0, modal.height - y - 20)
        clip: true
    }
}
