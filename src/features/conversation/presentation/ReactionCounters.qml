import QtQuick
import Quillora

// The reactions under a bubble: one stadium chip per counted emoji (13 px emoji, 4 px, the
// count), the person's own in the accent tint ("Ваша реакция"), the others neutral ("Поставить
// такую же"); wrapping 4 px apart. A chip reacts only when C++ says it may. The chips sit on a
// model that changes in place (ReactionChipList): a recycled bubble keeps its chips' items and
// rebinds the ones whose emoji, count or state differ; a chip its next message has no room for
// is hidden and waits for a message with more reactions.
Flow {
    id: root
    // The chips' maps (emoji, count, own, tooltip, tappable), held by the model in C++: a
    // bubble hands over its presentation's list without making script objects of it.
    property alias chips: chipList.chips
    // Or a bubble's presentation, whose chips the model reads and follows itself.
    property alias presentation: chipList.presentation
    property bool mine: false
    property var conversation: null
    // The album item the chips react on; left empty, the row's own message.
    property string messageId: ""
    property TimelineRowBase row: null

    objectName: "message-reactions"
    spacing: 4
    layoutDirection: mine ? Qt.RightToLeft : Qt.LeftToRight

    Repeater {
        model: ReactionChipList { id: chipList }
        delegate: AppButton {
            id: chip
            required property string emoji
            required property int count
            required property bool own
            required property string tooltip
            required property bool tappable
            required property bool present
            objectName: present ? "reaction-chip-" + emoji : ""
            visible: present
            enabled: tappable
            hoverEnabled: true
            focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
            implicitWidth: chipRow.implicitWidth + 16
            implicitHeight: 26
            Accessible.role: Accessible.Button
            Accessible.name: emoji + " " + count + ", " + tooltip
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: if (root.conversation) root.conversation.react(root.messageId.length > 0 ? root.messageId : root.row.messageId, emoji)
            background: Rectangle {
                radius: height / 2
                color: chip.own ? Theme.colors.accentSoft : Theme.colors.mutedSurface
                border.width: 1
                border.color: chip.own ? Theme.colors.accentBorder : Theme.colors.border
            }
            contentItem: Item {
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        text: chip.emoji
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        text: chip.count
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        lineHeight: Math.round(12 * 1.3)
                        color: chip.own ? Theme.colors.accentText : Theme.colors.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            // The tooltip is made when the chip is first hovered, hidden, then bound, so it
            // waits its delay as any tooltip does; chips never hovered make none.
            onHoveredChanged: if (hovered) tip.active = true
            Loader {
                id: tip
                active: false
                sourceComponent: AppTooltip {
                    parent: chip
                    message: chip.tooltip
                }
                onLoaded: item.shown = Qt.binding(() => chip.hovered)
            }
            FocusRing { shown: chip.activeFocus; controlRadius: 13 }
        }
    }
}
