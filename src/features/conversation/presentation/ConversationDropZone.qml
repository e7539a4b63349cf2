import QtQuick
import Quillora

// Files dragged over the conversation: while they hover, the accent at 12 % over everything and
// in the middle the card "Отпустите, чтобы отправить"; dropped local files are sent at once with
// the composer's text as their caption. Without an upload tray there is no drop target. The
// layer catches no pointer events.
DropArea {
    id: root
    property ConversationComposer composer: null
    property bool hovering: false

    enabled: composer !== null && composer.hasAttach
    keys: ["text/uri-list"]
    onEntered: (drag) => { root.hovering = drag.hasUrls }
    onExited: root.hovering = false
    onDropped: (drop) => {
        root.hovering = false
        if (!drop.hasUrls || !root.composer)
            return
        root.composer.dropFiles(drop.urls)
        drop.accept(Qt.CopyAction)
    }

    Rectangle {
        objectName: "conversation-drop-zone"
        anchors.fill: parent
        visible: root.hovering
        color: Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b, 0.12)
        Rectangle {
            anchors.centerIn: parent
            width: label.implicitWidth + 48
            height: label.implicitHeight + 32
            radius: 16
            color: Theme.colors.menuSurface
            border.width: 2
            border.color: Theme.colors.accent
            AppText {
                id: label
                anchors.centerIn: parent
                text: "Отпустите, чтобы отправить"
                font.pixelSize: 15
                lineHeight: Math.round(15 * 1.35)
                lineHeightMode: Text.FixedHeight
                color: Theme.colors.textPrimary
            }
        }
    }
}
