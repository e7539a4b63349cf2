import QtQuick
import QtQuick.Templates as T
import Quillora

// One member of the members screen (key "workspace-member-" + id): a 44 initials avatar (55 %
// opacity and no presence for a member who is not active), the title dimmed for such a member,
// the badge ("Отключён" in the danger colour, "Владелец", "Админ"), the subtitle ("Доступ
// закрыт 05.03" in the danger colour) and a progress ring while a command runs. A secondary
// click, a press-and-hold, the menu key or Shift+F10 asks for the action menu; a plain tap does
// nothing.
// An item delegate, so screen readers keep its list-item role (a plain button template's role
// is reset to a button when they start).
T.ItemDelegate {
    id: card
    property var member: ({})
    signal menuRequested(real x, real y)

    readonly property bool active: member.active === true
    readonly property bool canOpenMenu: member.hasActions === true && member.busy !== true

    objectName: "workspace-member-" + (member.id || "")
    implicitHeight: 64
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: (member.title || "") + (member.badge ? ", " + member.badge : "")
                     + (member.subtitle ? ", " + member.subtitle : "")
    Accessible.description: canOpenMenu ? "Действия: клавиша меню" : ""

    function requestMenu(point) {
        if (!canOpenMenu)
            return
        const p = card.mapToItem(null, point.x, point.y)
        card.menuRequested(p.x, p.y)
    }
    Keys.onMenuPressed: requestMenu(Qt.point(card.width - 24, card.height / 2))
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            requestMenu(Qt.point(card.width - 24, card.height / 2))
            event.accepted = true
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.requestMenu(point.position)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onLongPressed: card.requestMenu(point.position)
    }

    background: Rectangle {
        radius: 14
        color: card.hovered || card.activeFocus ? Theme.listState.hover : Theme.colors.cardSurface
        border.width: card.activeFocus ? 2 : 0
        border.color: Theme.colors.accent
    }

    contentItem: Item {
        Avatar {
            id: avatar
            objectName: "workspace-member-avatar"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 44
            seed: card.member.id || ""
            color: card.member.avatarColor || Theme.colors.placeholderSurface
            initials: card.member.initials || ""
            // An offline member gets no dot at all.
            presence: card.active && card.member.presence !== "offline" ? (card.member.presence || "") : ""
            showOffline: false
            opacity: card.active ? 1 : 0.55
            surface: Theme.colors.cardSurface
            Accessible.ignored: true
        }
        Column {
            x: avatar.x + avatar.width + 12
            width: parent.width - x - (ring.visible ? 44 : 16)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                width: parent.width
                spacing: 8
                AppText {
                    id: title
                    objectName: "workspace-member-title"
                    width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                    text: card.member.title || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: card.active ? Theme.colors.textPrimary : Theme.colors.textTertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: badge
                    objectName: "workspace-member-badge"
                    visible: (card.member.badge || "").length > 0
                    anchors.verticalCenter: title.verticalCenter
                    width: badgeText.implicitWidth + 12
                    height: 20
                    radius: 10
                    color: card.active ? Theme.colors.accentSoft
                                       : Qt.rgba(Theme.colors.danger.r, Theme.colors.danger.g, Theme.colors.danger.b, 0.14)
                    AppText {
                        id: badgeText
                        objectName: "workspace-member-badge-text"
                        anchors.centerIn: parent
                        text: card.member.badge || ""
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: card.active ? Theme.colors.accentText : Theme.colors.danger
                    }
                }
            }
            AppText {
                objectName: "workspace-member-subtitle"
                width: parent.width
                text: card.member.subtitle || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: card.active ? Theme.colors.textTertiary : Theme.colors.danger
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ProgressSpinner {
            id: ring
            objectName: "workspace-member-busy"
            visible: card.member.busy === true
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
