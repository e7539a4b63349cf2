import QtQuick
import Quillora

// One row of the group threads tab, laid out by its kind: a thread (round badge, title over the
// replies and the last reply, the unread pill; 60 % opacity when archived), a "Показать ещё" /
// "Архив" / retry button (an icon, or a small ring while its section is read), the heading
// "Архив", the empty texts.
Item {
    id: row
    required property int index
    required property string kind
    required property string key
    required property string threadId
    required property string title
    required property string subtitle
    required property int unread
    required property bool archived
    required property bool busy
    property QtObject tabModel: null
    readonly property bool isThread: kind === "thread"
    readonly property bool isButton: kind === "more" || kind === "archiveRetry"
                                     || kind === "archiveMore" || kind === "archiveButton"
    readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus

    objectName: key.length > 0 ? key : "group-threads-" + kind + "-" + index
    height: kind === "empty" ? 180 : isThread ? 64 : kind === "heading" ? 40 : 48
    opacity: isThread && archived ? 0.6 : 1
    Accessible.role: isThread || isButton ? Accessible.Button : Accessible.StaticText
    Accessible.name: isThread ? title : kind === "empty" ? "Веток пока нет" : title
    Accessible.description: isThread ? subtitle : ""
    Accessible.onPressAction: activate()

    function activate() {
        if (tabModel && (isThread || isButton) && !busy)
            tabModel.activate(index)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 12
        visible: (row.isThread || row.isButton) && (hover.hovered || row.current)
        color: Theme.listState.hover
        border.width: row.current ? 2 : 0
        border.color: Theme.colors.accent
    }
    HoverHandler { id: hover; enabled: row.isThread || row.isButton }
    TapHandler {
        enabled: (row.isThread || row.isButton) && !row.busy
        onTapped: {
            row.ListView.view.currentIndex = row.index
            row.activate()
        }
    }

    // --- a thread
    Rectangle {
        visible: row.isThread
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: row.archived ? Theme.colors.mutedSurface : Theme.colors.accentSoft
        Icon {
            anchors.centerIn: parent
            glyph: row.archived ? 0xE041 /* archive */ : 0xE40D /* messages-square */
            size: 20
            color: row.archived ? Theme.colors.textMuted : Theme.colors.accent
        }
    }
    Column {
        visible: row.isThread
        x: 68
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - x - (badge.visible ? badge.width + 28 : 16)
        spacing: 2
        AppText {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            textStyle: Theme.typography.bodyLarge
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            textStyle: Theme.typography.secondary
            color: Theme.colors.textMuted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Rectangle {
        id: badge
        objectName: "group-thread-unread-" + row.threadId
        visible: row.isThread && row.unread > 0
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 20
        width: Math.max(20, count.implicitWidth + 12)
        radius: 10
        color: Theme.colors.accent
        Text {
            id: count
            anchors.centerIn: parent
            text: row.unread > 99 ? "99+" : String(row.unread)
            textFormat: Text.PlainText
            color: Theme.colors.onAccent
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            renderType: Text.QtRendering
        }
    }

    // --- a button
    Row {
        visible: row.isButton
        x: 24
        height: parent.height
        spacing: 12
        Item {
            width: 16
            height: parent.height
            Icon {
                anchors.centerIn: parent
                visible: !row.busy
                glyph: row.kind === "archiveButton" ? 0xE041 /* archive */ : 0xE06D /* chevron-down */
                size: 16
                color: Theme.colors.accentText
            }
            ProgressSpinner {
                anchors.centerIn: parent
                visible: row.busy
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - 72)
            text: row.title
            textFormat: Text.PlainText
            textStyle: Theme.typography.button
            color: row.busy ? Theme.colors.controlIcon : Theme.colors.accentText
            elide: Text.ElideRight
        }
    }

    // --- the heading and the archive's empty text
    AppText {
        visible: row.kind === "heading" || row.kind === "archiveEmpty"
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        textStyle: row.kind === "heading" ? Theme.typography.labelMedium : Theme.typography.secondary
        color: Theme.colors.textMuted
    }

    // --- the empty active section
    ChatAttachmentMessage {
        visible: row.kind === "empty"
        anchors.centerIn: parent
        glyph: 0xE40D // messages-square
        title: "Веток пока нет"
        text: "Ветку начинают из меню сообщения — «Обсудить в ветке»."
    }
}
