import QtQuick
import Quillora

// The metadata row of a bubble: the time (tabular figures), "изменено" for an edited message,
// and on own messages the delivery slot with its mark; while the message is being deleted a
// 10 px ring and "Удаляется…" instead. `meta` is the metadata part of the bubble's presentation.
Row {
    id: root
    property RowPresentationMeta meta: RowPresentations.none.meta
    // A colour override (the invitation card's grey, the pill's white), else the row's own.
    property color override: "transparent"
    property bool hasOverride: false
    property real deliverySlotWidth: 21
    property var conversation: null
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null

    readonly property bool mine: meta.mine === true
    readonly property color rowColor: hasOverride ? override
                                      : mine ? Qt.rgba(1, 1, 1, 0.7) : Theme.colors.bubbleMeta
    objectName: "message-meta"
    spacing: 4
    layoutDirection: Qt.LeftToRight

    // The ring and its 2 px gap only while the message is being deleted.
    Loader {
        active: root.meta.deleting === true
        visible: active
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        // The ring, then 2 px and the row's spacing twice: as wide as ring and gap were.
        sourceComponent: Item {
            width: 10 + 4 + 2
            height: 10
            ProgressRing {
                width: 10
                height: 10
                color: root.rowColor
                strokeWidth: 1.5
                start: 0
                sweep: 270
            }
        }
    }
    AppText {
        objectName: "message-time"
        text: root.meta.deleting === true ? "Удаляется…" : (root.meta.time || "")
        textFormat: Text.PlainText
        font.pixelSize: 11
        lineHeight: Math.round(11 * 1.35)
        color: root.rowColor
        anchors.bottom: parent.bottom
    }
    KeptLoader {
        wanted: root.meta.edited === true && root.meta.deleting !== true
        anchors.bottom: parent.bottom
        sourceComponent: AppText {
            objectName: "message-edited"
            text: "изменено"
            textFormat: Text.PlainText
            font.pixelSize: 11
            lineHeight: Math.round(11 * 1.35)
            color: root.rowColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    KeptLoader {
        wanted: root.mine && root.meta.deleting !== true
        sourceComponent: DeliveryIcon {
            meta: root.meta
            rowColor: root.rowColor
            hasOverride: root.hasOverride
            override: root.override
            slotWidth: root.deliverySlotWidth
            conversation: root.conversation
            row: root.row
        }
    }
}
