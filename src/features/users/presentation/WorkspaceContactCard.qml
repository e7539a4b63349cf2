import QtQuick
import Quillora

// A person's row card (key "contact-" + id). `user` is a UserRow. Full form: the avatar
// (`avatarSize`) with the presence dot always shown, the name (14 px medium) and 2 below it the
// presence line; compact form (`compact`): a 28 avatar without a dot and the name only, 40 high,
// muted unless selected. The selected fill on full rows, the hover fill while the pointer is
// over any row, radius 12 (none when `flush`). A separator from diameter + 24 along the bottom
// of full rows that are not selected. `trailing` (a Component) ends the row. `tapped()` runs
// only with `hasTap` and while not `busy`; with `hasAvatarTap` the avatar (key
// "contact-avatar-" + id) is its own target and emits `avatarTapped()` instead.
AppButton {
    id: card
    property var user: null
    property bool hasTap: false
    property bool hasAvatarTap: false
    property real avatarSize: 38
    property bool flush: false
    property bool compact: false
    property bool busy: false
    property bool selected: false
    property Component trailing: null
    signal tapped()
    signal avatarTapped()
    readonly property string userId: user ? user.userId : ""

    objectName: "contact-" + userId
    implicitWidth: 320
    implicitHeight: (rules.fixedHeight > 0 ? rules.fixedHeight : content.implicitHeight + 2 * rules.verticalInset)
                    + rules.gapBelow
    hoverEnabled: true
    focusPolicy: rules.tappable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: user ? (compact ? user.title : user.title + ", " + user.presenceText) : ""
    Keys.onReturnPressed: if (rules.tappable) card.tapped()
    Keys.onEnterPressed: if (rules.tappable) card.tapped()
    onClicked: if (rules.tappable) card.tapped()

    WorkspaceContactCardState {
        id: rules
        hasTap: card.hasTap
        hasAvatarTap: card.hasAvatarTap
        busy: card.busy
        selected: card.selected
        compact: card.compact
        flush: card.flush
        hovered: card.hovered
        avatarSize: card.avatarSize
    }

    // The arrow on busy and inert rows, the pointing hand on rows that react.
    HoverHandler {
        cursorShape: rules.pointingCursor ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    background: Item {
        Rectangle {
            objectName: "contact-fill"
            width: parent.width
            height: parent.height - rules.gapBelow
            radius: rules.radius
            color: rules.fill === "selected" ? Theme.listState.selected
                 : rules.fill === "hover" ? Theme.listState.hover
                 : "transparent"
        }
        Rectangle {
            objectName: "contact-separator"
            visible: rules.showsSeparator
            x: rules.separatorX
            y: parent.height - rules.gapBelow - height
            width: Math.max(0, parent.width - x)
            height: 0.5
            color: Theme.colors.border
        }
    }

    contentItem: Item {
        Item {
            id: content
            x: rules.leftInset
            y: rules.verticalInset
            width: card.width - rules.leftInset - rules.rightInset
            height: card.height - rules.gapBelow - 2 * rules.verticalInset
            implicitHeight: Math.max(rules.diameter, texts.implicitHeight)

            AppButton {
                id: avatarTarget
                objectName: "contact-avatar-" + card.userId
                anchors.verticalCenter: parent.verticalCenter
                width: rules.diameter
                height: rules.diameter
                enabled: rules.avatarOwnTarget
                focusPolicy: rules.avatarOwnTarget ? Qt.StrongFocus : Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Профиль: " + (card.user ? card.user.title : "")
                Accessible.ignored: !rules.avatarOwnTarget
                Keys.onReturnPressed: card.avatarTapped()
                Keys.onEnterPressed: card.avatarTapped()
                onClicked: card.avatarTapped()
                HoverHandler {
                    enabled: rules.avatarOwnTarget
                    cursorShape: Qt.PointingHandCursor
                }
                contentItem: Item {
                    Avatar {
                        size: rules.diameter
                        seed: card.userId
                        color: card.user ? card.user.avatarColor : "transparent"
                        initials: card.user ? card.user.initials : ""
                        presence: rules.showsPresence && card.user ? card.user.presence : ""
                        online: rules.showsPresence && card.user !== null && card.user.online
                        showOffline: rules.showsPresence
                        statusSize: 10
                        surface: Theme.colors.background
                        // A stored picture (its address may be blank) covers the initials.
                        pictureUrl: card.user && card.user.hasAvatarUrl ? card.user.avatarUrl : ""
                        Accessible.ignored: true
                    }
                }
                background: null
            }

            Column {
                id: texts
                x: rules.diameter + 12
                width: parent.width - x - (trailingLoader.item ? trailingLoader.width + 12 : 0)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    objectName: "contact-title"
                    width: parent.width
                    text: card.user ? card.user.title : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: rules.titleMuted ? Theme.colors.textMuted : Theme.colors.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "contact-presence"
                    visible: !card.compact
                    width: parent.width
                    text: card.user ? card.user.presenceText : ""
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Loader {
                id: trailingLoader
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: card.trailing
            }
        }
    }
}
