import QtQuick
import Quillora

// The members tab of the group information screen: "Добавить участников" first when the
// member may add ("add-members"), then one MemberRow per member in the roster's order, and a
// last row with a spinner while there are further pages; the next page is read whenever the
// list is within 400 px of its end.
ListView {
    id: list
    property GroupInfoViewModel screen: null

    objectName: "group-members-tab"
    clip: true
    reuseItems: true
    // No rows made ahead of the view: the window finishes such rows in slices of up to 10 ms
    // between frames, which made the first frames of a scroll several times the usual length.
    // A row that scrolls in is taken from the recycled ones (after the first screen) or made in
    // its own frame, one or two at a time.
    cacheBuffer: 0
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: false
    model: screen ? screen.memberRows : null
    Accessible.role: Accessible.List
    Accessible.name: "Участники"

    function pageIfNearEnd() {
        if (screen !== null && screen.hasNextPage && contentHeight > 0
                && contentY + height >= contentHeight + originY - 400)
            screen.loadMore()
    }
    onContentYChanged: pageIfNearEnd()
    onContentHeightChanged: pageIfNearEnd()

    header: Item {
        width: list.width
        height: list.screen && list.screen.mayAdd ? 52 : 0
        AppButton {
            id: door
            objectName: "add-members"
            visible: list.screen !== null && list.screen.mayAdd
            anchors.fill: parent
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Добавить участников"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: list.screen.add()
            background: Rectangle {
                radius: 12
                color: door.hovered || door.visualFocus ? Theme.listState.hover : "transparent"
                border.width: door.visualFocus ? 2 : 0
                border.color: Theme.colors.accent
            }
            contentItem: Row {
                leftPadding: 8
                spacing: 12
                Item {
                    width: 34
                    height: 52
                    Rectangle {
                        anchors.centerIn: parent
                        width: 34
                        height: 34
                        radius: 17
                        color: Theme.colors.accentSoft
                        Icon {
                            anchors.centerIn: parent
                            glyph: 0xE1A2 // user-plus
                            size: 16
                            color: Theme.colors.accent
                        }
                    }
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Добавить участников"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.colors.accent
                }
            }
        }
    }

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
        screen: list.screen
    }

    footer: Item {
        width: list.width
        height: list.screen && list.screen.hasNextPage ? 48 : 16
        ProgressSpinner {
            anchors.centerIn: parent
            visible: list.screen !== null && list.screen.hasNextPage
        }
    }
}
