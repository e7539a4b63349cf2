import QtQuick
import Quillora

// The delivery slot of an own message (slotWidth × 21) with its mark at the bottom left, moved
// right by clamp(width − 13, 0, 2) and up by 1: a clock while sending, a check when stored, a
// double check when read, an alert in the danger colour when the send failed (keyed
// "failed-message-actions", it opens the failure actions). A stored message in a chat that
// shows receipts makes the slot a round button that opens the receipts.
Item {
    id: root
    property RowPresentationMeta meta: RowPresentations.none.meta
    property color rowColor: "white"
    property color override: "transparent"
    property bool hasOverride: false
    property real slotWidth: 21
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null

    readonly property string role: meta.markColor || "row"
    readonly property bool failed: meta.markFailed === true
    readonly property bool opensReceipts: meta.opensReceipts === true

    objectName: "message-delivery-slot"
    width: slotWidth
    height: 21

    AppButton {
        id: button
        objectName: root.failed ? "failed-message-actions" : "message-receipts"
        anchors.fill: parent
        enabled: root.failed || root.opensReceipts
        hoverEnabled: true
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        Accessible.role: enabled ? Accessible.Button : Accessible.Graphic
        Accessible.name: root.meta.markTooltip || ""
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: {
            if (!root.conversation)
                return
            if (root.failed)
                root.conversation.showFailure(root.row.messageId)
            else if (root.opensReceipts)
                root.conversation.showReceipts(root.row.messageId)
        }
        background: Rectangle {
            visible: button.enabled && button.hovered
            radius: height / 2
            color: Theme.colors.hoverSurface
        }
        contentItem: Item {
            Icon {
                x: Math.max(0, Math.min(root.slotWidth - 13, 2))
                y: parent.height - height - 1
                glyph: root.meta.markGlyph || 0
                size: root.meta.markSize || 13
                color: root.role === "danger" ? Theme.colors.danger
                     : root.role === "read" ? (root.hasOverride ? root.override : "white")
                     : root.rowColor
            }
        }
        // The tooltip is made when the mark is first hovered: marks never hovered make none.
        onHoveredChanged: if (hovered) tip.active = true
        Loader {
            id: tip
            active: false
            sourceComponent: AppTooltip {
                parent: button
                message: root.meta.markTooltip || ""
            }
            onLoaded: item.shown = Qt.binding(() => button.hovered)
        }
        FocusRing { shown: button.activeFocus; controlRadius: 10 }
    }
}
