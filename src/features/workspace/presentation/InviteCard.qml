import QtQuick
import QtQuick.Templates as T
import Quillora

// One invite link (key "invite-" + id), drawn from its card view (the C++ `inviteCardView` of
// the invite at a moment, the link this device knows and the in-flight flags): the icon tile
// (accent, or muted when dimmed), the title with its date line, then the link, "Вошли N из M",
// the e-mail, a thin progress bar and "Письмо отправлено" as they apply; 0.55 opacity when
// dimmed. A tap or Enter asks to copy a known link (`copyRequested`); a secondary click, a
// press-and-hold, the menu key or Shift+F10 asks for the action sheet (`actionsRequested`)
// when the sheet opens. The workspace's invites and a group's guest invites share it.
// An item delegate, so screen readers keep its list-item role (a plain button template's role
// is reset to a button when they start).
T.ItemDelegate {
    id: card
    property string inviteId: ""
    property string title: ""
    property string dateLine: ""
    property string link: ""
    property string usesLine: ""
    property string emailLine: ""
    property bool dimmed: false
    property int glyph: 0xE102
    property bool progress: false
    property bool resentNote: false
    property bool sheetOpens: false
    signal copyRequested()
    signal actionsRequested(real x, real y)

    objectName: "invite-" + inviteId
    implicitHeight: Math.max(64, content.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: dimmed ? 0.55 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: title + ", " + dateLine + (usesLine ? ", " + usesLine : "")
    Accessible.onPressAction: card.copyRequested()
    onClicked: if (link.length > 0) card.copyRequested()
    Keys.onReturnPressed: if (link.length > 0) card.copyRequested()
    Keys.onEnterPressed: if (link.length > 0) card.copyRequested()

    function requestActions(point) {
        if (!sheetOpens)
            return
        const p = card.mapToItem(null, point.x, point.y)
        card.actionsRequested(p.x, p.y)
    }
    Keys.onMenuPressed: requestActions(Qt.point(card.width - 24, card.height / 2))
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            requestActions(Qt.point(card.width - 24, card.height / 2))
            event.accepted = true
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.requestActions(point.position)
    }
    onPressAndHold: requestActions(Qt.point(card.width / 2, card.height / 2))

    background: Rectangle {
        radius: 14
        color: card.hovered || card.activeFocus ? Theme.listState.hover : Theme.colors.cardSurface
        border.width: card.activeFocus ? 2 : 1
        border.color: card.activeFocus ? Theme.colors.accent : Theme.colors.border
    }

    contentItem: Item {
        Rectangle {
            id: tile
            x: 12
            y: 12
            width: 40
            height: 40
            radius: 10
            color: card.dimmed ? Theme.colors.mutedSurface : Theme.colors.accentSoft
            Icon {
                anchors.centerIn: parent
                glyph: card.glyph
                size: 20
                color: card.dimmed ? Theme.colors.textTertiary : Theme.colors.accent
            }
        }
        Column {
            id: content
            x: tile.x + tile.width + 12
            y: 12
            width: parent.width - x - 12
            spacing: 3
            Row {
                width: parent.width
                spacing: 8
                AppText {
                    objectName: "invite-title-" + card.inviteId
                    width: Math.min(implicitWidth, parent.width - date.width - 8)
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.colors.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    id: date
                    objectName: "invite-until-" + card.inviteId
                    anchors.baseline: parent.children[0].baseline
                    text: card.dateLine
                    font.pixelSize: 12
                    color: Theme.colors.textTertiary
                }
            }
            AppText {
                objectName: "invite-url-" + card.inviteId
                visible: card.link.length > 0
                width: parent.width
                text: card.link
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            AppText {
                objectName: "invite-uses-" + card.inviteId
                visible: card.usesLine.length > 0
                text: card.usesLine
                font.pixelSize: 13
                color: Theme.colors.textSecondary
            }
            AppText {
                objectName: "invite-email-" + card.inviteId
                visible: card.emailLine.length > 0
                width: parent.width
                text: card.emailLine
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                objectName: "invite-progress-" + card.inviteId
                visible: card.progress
                width: parent.width
                height: 2
                radius: 1
                clip: true
                color: Theme.colors.mutedSurface
                Rectangle {
                    id: runner
                    width: parent.width / 3
                    height: 2
                    radius: 1
                    color: Theme.colors.accent
                    NumberAnimation on x {
                        running: card.progress
                        loops: Animation.Infinite
                        from: -runner.width
                        to: runner.parent.width
                        duration: 1200
                    }
                }
            }
            AppText {
                objectName: "invite-resent-" + card.inviteId
                visible: card.resentNote
                text: "Письмо отправлено"
                font.pixelSize: 12
                color: Theme.colors.success
            }
        }
    }
}
