import QtQuick
import Quillora

// One member of a group ("member-" + user id), from the member rows of the group information
// screen (`screen`): the avatar 34 (with the directory's picture and presence, else the
// member's; "member-avatar-" + id opens the profile card when the screen's rule allows, and
// does not react otherwise), the name with " (вы)" and the guest mark, the role line (11 px;
// owner and admin in the accent colour), then a small spinner while a command works on the
// member, else "Действия" when anything is offered. A screen reader reads the name and the role;
// the menu key or Shift+F10 opens the menu too. Every value the row draws comes decided from its
// model's roles (the screen's MemberRowsModel): a recycled row computes nothing in script.
// The row's values (screen, userId, displayName, role, guest, busy, nameLine, roleLabel,
// roleAccented, hasActions, opensProfile, pictureUrl, shownPresence, memberInitials, sideInset)
// live in MemberRowBase, so a recycled row leaves the script engine nothing to collect.
MemberRowBase {
    id: row

    objectName: "member-" + userId
    implicitHeight: 52
    implicitWidth: 360
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: nameLine + ", " + roleLabel
    Keys.onMenuPressed: openMenu()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            openMenu()
            event.accepted = true
        }
    }

    function openMenu() {
        if (busy || !hasActions || !screen)
            return
        const p = menuButton.mapToItem(null, menuButton.width / 2, menuButton.height)
        screen.openMemberMenu(userId, p.x, p.y)
    }

    onGuestChanged: if (guest) guestSlot.active = true
    Component.onCompleted: if (guest) guestSlot.active = true

    // A click on the row takes the keyboard there, so the menu key or Shift+F10 opens its menu.
    TapHandler { onTapped: row.forceActiveFocus(Qt.MouseFocusReason) }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.activeFocus ? Theme.listState.hover : "transparent"
        border.width: row.activeFocus ? 2 : 0
        border.color: Theme.colors.accent
    }

    AppButton {
        id: avatarButton
        objectName: "member-avatar-" + row.userId
        x: row.sideInset + 8
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        enabled: row.opensProfile
        focusPolicy: row.opensProfile ? Qt.StrongFocus : Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Профиль: " + row.displayName
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: row.screen.openMemberProfile(row.userId)
        contentItem: Avatar {
            size: 34
            seed: row.userId
            initials: row.memberInitials
            presence: row.shownPresence
            pictureUrl: row.pictureUrl
        }
        background: Rectangle {
            radius: width / 2
            color: "transparent"
            border.width: avatarButton.visualFocus ? 2 : 0
            border.color: Theme.colors.accent
        }
        HoverHandler { cursorShape: row.opensProfile ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }

    Column {
        anchors.left: avatarButton.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            width: parent.width
            spacing: 6
            AppText {
                id: name
                width: Math.min(implicitWidth, parent.width - (row.guest ? guestSlot.width + 6 : 0))
                text: row.nameLine
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.colors.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            // Made the first time the row shows a guest, then kept (hidden while the recycled
            // row shows a member): guests are few, and making the mark anew for each one would
            // put an object's creation in the middle of a scroll.
            Loader {
                id: guestSlot
                active: false // set once by the row (below), never unset
                visible: row.guest
                anchors.verticalCenter: name.verticalCenter
                sourceComponent: GuestMark {}
                onLoaded: row.guestMark = item
            }
        }
        AppText {
            width: parent.width
            text: row.roleLabel
            font.pixelSize: 11
            color: row.roleColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: row.sideInset
        anchors.verticalCenter: parent.verticalCenter
        width: row.busy || row.hasActions ? 40 : 0
        height: 40
        Loader {
            anchors.centerIn: parent
            active: row.busy
            sourceComponent: ProgressSpinner {}
        }
        AppIconAction {
            id: menuButton
            objectName: "member-actions-" + row.userId
            anchors.centerIn: parent
            visible: !row.busy && row.hasActions
            glyph: 0xE0B7 // ellipsis-vertical
            tooltip: "Действия"
            onClicked: row.openMenu()
        }
    }
}
