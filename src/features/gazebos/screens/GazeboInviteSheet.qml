import QtQuick
import Quillora

// The sheet (480 high) in which a person in a call picks a colleague to invite, from its
// GazeboInviteSheetModel: "Пригласить в беседку", the search field "Найти коллегу" (focused at
// the start), the note on last known statuses, the page-error row with "Повторить", and the
// candidates (avatar with initials and a presence dot, dimmed to 0.4 when stale; the name; the
// presence line) or "Загрузка…" / "Некого пригласить". A click or Enter on a person closes the
// sheet with the id; Escape dismisses it; Tab or Down moves from the search into the list.
Rectangle {
    id: sheet
    property GazeboInviteSheetModel model: null
    signal finished(var result)
    signal dismissed()

    objectName: "gazebo-invite-sheet"
    implicitWidth: 640
    implicitHeight: 480
    height: 480
    radius: 28
    color: Theme.colors.menuSurface
    Accessible.role: Accessible.Dialog
    Accessible.name: "Пригласить в беседку"

    // The bottom corners are square: the sheet stands on the window's edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 28
        color: parent.color
    }
    Rectangle {
        objectName: "gazebo-invite-handle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 36
        height: 4
        radius: 2
        color: Theme.colors.placeholderSurface
    }
    Connections {
        target: sheet.model
        function onPicked(userId) { sheet.finished(userId) }
    }
    Keys.onEscapePressed: sheet.dismissed()

    Column {
        id: top
        x: 16
        y: 16
        width: sheet.width - 32
        spacing: 12
        AppText {
            text: "Пригласить в беседку"
            font.pixelSize: 18
            font.bold: true
            color: Theme.colors.textPrimary
        }
        SearchField {
            id: search
            objectName: "gazebo-invite-search"
            width: parent.width
            hint: "Найти коллегу"
            autofocus: true
            Accessible.name: "Найти коллегу"
            onChanged: (text) => { if (sheet.model) sheet.model.setQuery(text) }
            Keys.onDownPressed: list.forceActiveFocus()
            Keys.onTabPressed: list.forceActiveFocus()
            Component.onCompleted: search.input.forceActiveFocus()
        }
        AppText {
            objectName: "gazebo-invite-presence-stale"
            width: parent.width
            visible: sheet.model ? sheet.model.presenceStale : false
            text: "Для некоторых коллег показан последний известный статус"
            font.pixelSize: 13
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
        }
        Item {
            objectName: "gazebo-invite-page-error"
            width: parent.width
            height: visible ? Math.max(36, retry.implicitHeight) : 0
            visible: sheet.model ? sheet.model.pageError : false
            AppText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Не удалось загрузить остальных"
                font.pixelSize: 13
                color: Theme.colors.textSecondary
            }
            TextButton {
                id: retry
                objectName: "gazebo-invite-retry"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: "Повторить"
                hasAction: sheet.model ? sheet.model.retryEnabled : false
                activeFocusOnTab: true
                onClicked: sheet.model.retry()
            }
        }
    }

    ListView {
        id: list
        objectName: "gazebo-invite-list"
        anchors.top: top.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        reuseItems: true
        model: sheet.model
        visible: count > 0
        keyNavigationEnabled: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: "Коллеги"
        function report() {
            if (sheet.model)
                sheet.model.setRemaining(Math.max(0, contentHeight - contentY - height))
        }
        onContentYChanged: report()
        onContentHeightChanged: report()
        onHeightChanged: report()
        Keys.onEscapePressed: sheet.dismissed()
        // Enter picks the person the list's keyboard selection is on.
        Keys.onReturnPressed: if (currentItem) sheet.model.pick(currentItem.userId)
        Keys.onEnterPressed: if (currentItem) sheet.model.pick(currentItem.userId)
        delegate: Item {
            id: row
            required property string userId
            required property string title
            required property string initials
            required property string presence
            required property string subtitle
            required property real dotOpacity
            required property int index
            objectName: "gazebo-invite-user-" + userId
            // Pooled rows are only culled from drawing: hidden, so screen readers skip them.
            property bool pooled: false
            visible: !pooled
            ListView.onPooled: pooled = true
            ListView.onReused: pooled = false
            width: list.width
            height: 60
            Accessible.role: Accessible.ListItem
            Accessible.name: title + ", " + subtitle
            Accessible.onPressAction: sheet.model.pick(userId)
            Keys.onReturnPressed: sheet.model.pick(userId)
            Keys.onEnterPressed: sheet.model.pick(userId)

            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: 12
                color: row.ListView.isCurrentItem && list.activeFocus ? Theme.listState.selected
                       : hover.hovered ? Theme.listState.hover : "transparent"
            }
            HoverHandler { id: hover }
            TapHandler { onTapped: sheet.model.pick(row.userId) }
            Avatar {
                id: avatar
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                seed: row.userId
                initials: row.initials
                presence: row.presence
                showOffline: true
                statusOpacity: row.dotOpacity
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    color: Theme.colors.textPrimary
                }
                AppText {
                    width: parent.width
                    text: row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Theme.colors.textSecondary
                }
            }
        }
    }
    AppText {
        objectName: "gazebo-invite-empty"
        anchors.top: top.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: list.count === 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: sheet.model ? sheet.model.emptyText : ""
        color: Theme.colors.textSecondary
    }
}
