import QtQuick
import Quillora

// Under a thread's root message: the thread icon, its title, the faces of the latest repliers
// (15 px, 12 px apart, the first on top), the replies in the accent colour and when the last
// one came ("в архиве" and 60 % for an archived thread). At most 360 px; one button labelled
// "Ветка «…», …" that opens the thread.
AppButton {
    id: root
    // The thread's map; none while the chip waits hidden under a message without a thread.
    property var thread: ({})
    // The row of the message it acts on (its id is read there when acted on).
    property TimelineRowBase row: null
    property var conversation: null

    readonly property bool archived: thread ? thread.archived === true : false
    readonly property var faces: thread && thread.faces ? thread.faces : []

    objectName: "thread-chip-" + (root.row ? root.row.messageId : "")
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: archived ? 0.6 : 1
    implicitWidth: Math.min(360, line.implicitWidth + 20)
    implicitHeight: line.implicitHeight + 12
    Accessible.role: Accessible.Button
    Accessible.name: thread && thread.label ? thread.label : ""
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    onClicked: if (conversation && thread) conversation.openThread(thread.id)

    background: Rectangle {
        radius: 12
        color: root.archived ? "transparent"
             : root.hovered ? Theme.colors.accentSoft : Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b, 0.08)
        border.width: 1
        border.color: root.archived ? Theme.colors.border : Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b, 0.33)
    }
    contentItem: Item {
        Row {
            id: line
            x: 10
            y: 6
            spacing: 0
            Icon {
                glyph: 0xE40D
                size: 14
                color: root.archived ? Theme.colors.textTertiary : Theme.colors.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 6; height: 1 }
            AppText {
                objectName: "thread-chip-title"
                width: Math.min(implicitWidth, 360 - 20 - 20 - facesBox.width - replies.implicitWidth
                                - (when.visible ? when.implicitWidth + 6 : 0) - 16)
                text: root.thread && root.thread.title ? root.thread.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                lineHeight: Math.round(13 * 1.35)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.colors.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: root.faces.length > 0 ? 8 : 0; height: 1 }
            Item {
                id: facesBox
                width: root.faces.length > 0 ? (root.faces.length - 1) * 12 + 18 : 0
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: root.faces
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: "thread-chip-author-" + modelData.userId
                        x: index * 12
                        z: root.faces.length - index
                        width: 18
                        height: 18
                        radius: 9
                        color: Theme.colors.cardSurface
                        Avatar {
                            anchors.centerIn: parent
                            size: 15
                            initials: parent.modelData.initials
                            color: parent.modelData.color
                        }
                    }
                }
            }
            Item { width: 8; height: 1 }
            AppText {
                id: replies
                text: root.thread && root.thread.replies ? root.thread.replies : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                lineHeight: Math.round(12 * 1.35)
                color: root.archived ? Theme.colors.textTertiary : Theme.colors.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: when.visible ? 6 : 0; height: 1 }
            AppText {
                id: when
                visible: text.length > 0
                text: root.thread && root.thread.when ? root.thread.when : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                lineHeight: Math.round(12 * 1.35)
                color: Theme.colors.textTertiary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    FocusRing { shown: root.activeFocus; controlRadius: 12 }
}
