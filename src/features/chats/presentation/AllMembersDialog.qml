import QtQuick
import Quillora

// The all-members dialog (content 440 x 440) over its AllMembersViewModel (`model`): "Все
// участники (N)" with the server's count, the search "Поиск по имени" (focused on opening),
// one MemberRow per shown member with the screen's commands (their questions and toasts come
// above this dialog, which stays open), a last row with a spinner while further pages exist,
// and "Загружается…" or "Никого не найдено" when nothing is shown. Escape closes it.
AppModal {
    id: dialog
    property AllMembersViewModel model: null

    objectName: "all-members-dialog"
    title: model ? model.title : ""
    maxWidth: 480
    maxHeight: 560
    bodyHeight: 440

    Item {
        width: parent.width
        height: 440
        SearchField {
            id: search
            objectName: "all-members-search"
            width: parent.width
            hint: "Поиск по имени"
            autofocus: true
            value: dialog.model ? dialog.model.query : ""
            onChanged: (text) => dialog.model.query = text
        }
        ListView {
            id: list
            objectName: "all-members-list"
            y: search.height + 8
            width: parent.width
            height: parent.height - y
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.model ? dialog.model.rows : null
            Accessible.role: Accessible.List
            Accessible.name: "Участники"
            function remaining() { return contentHeight + originY - (contentY + height) }
            onContentYChanged: if (dialog.model && contentHeight > 0) dialog.model.scrolled(remaining())
            delegate: MemberRow {
                required userId
                required displayName
                required role
                required guest
                required busy
                required nameLine
                required roleLabel
                required roleAccented
                required hasActions
                required opensProfile
                required pictureUrl
                required shownPresence
                required memberInitials
                width: list.width
                screen: dialog.model ? dialog.model.screen : null
                sideInset: 4
            }
            footer: Item {
                width: list.width
                height: dialog.model && dialog.model.hasNextPage ? 48 : 0
                ProgressSpinner {
                    anchors.centerIn: parent
                    visible: parent.height > 0
                }
            }
        }
        AppText {
            objectName: "all-members-empty"
            anchors.centerIn: list
            visible: dialog.model !== null && dialog.model.shownCount === 0
            text: dialog.model ? dialog.model.emptyText : ""
            font.pixelSize: 12
            color: Theme.colors.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
