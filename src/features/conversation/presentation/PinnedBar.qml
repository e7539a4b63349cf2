import QtQuick
import Quillora

// The pinned bar: 48 px in the panel colour with a hairline divider under it; the ticks (a
// 2 × 28 px column of min(count, 5) segments, the pin shown lit), 10 px, the two lines
// ("Закреплённое сообщение" or "Закреплённое N из M", 11 px medium in the accent colour; the
// preview or "Сообщение", 12 px secondary) and, when unpinning is allowed, 8 px and the unpin
// button (U+E2B6, 16 px, "Открепить"). A tap or Enter opens the pin shown and moves on.
AppButton {
    id: bar
    property PinnedBarModel model: null

    objectName: "pinned-bar"
    visible: model !== null && model.shown
    height: visible ? 48 : 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: model ? model.accessibleName : ""
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (model) model.step()

    background: Rectangle {
        color: bar.hovered ? Qt.tint(Theme.colors.surfaceBackground, Theme.colors.hoverSurface) : Theme.colors.surfaceBackground
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.styles.dividerColor
        }
        FocusRing { shown: bar.activeFocus; controlRadius: 0 }
    }
    contentItem: Item {
        Column {
            id: ticks
            objectName: "pinned-bar-ticks"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            readonly property int segments: bar.model ? bar.model.segments : 1
            Repeater {
                model: ticks.segments
                Rectangle {
                    required property int index
                    width: 2
                    height: (28 - 2 * (ticks.segments - 1)) / ticks.segments
                    radius: 1
                    color: Theme.colors.accent
                    opacity: !bar.model || index === bar.model.activeSegment ? 1 : 0.3
                }
            }
        }
        Column {
            anchors.left: ticks.right
            anchors.leftMargin: 10
            anchors.right: unpin.visible ? unpin.left : parent.right
            anchors.rightMargin: unpin.visible ? 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                objectName: "pinned-bar-title"
                width: parent.width
                text: bar.model ? bar.model.title : ""
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.colors.accent
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                objectName: "pinned-bar-preview"
                width: parent.width
                text: bar.model ? bar.model.preview : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.colors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppIconAction {
            id: unpin
            objectName: "pinned-bar-unpin"
            visible: bar.model !== null && bar.model.canUnpin
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE2B6
            iconSize: 16
            tooltip: "Открепить"
            onClicked: bar.model.unpin()
        }
    }
}
