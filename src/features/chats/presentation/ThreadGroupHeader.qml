import QtQuick
import Quillora

// The header of one group in the threads grouped by group (key "thread-group-<group id>"): the
// group's 20 px picture (its stored picture or initials; none for threads without a group),
// 8 px, its title (13 px, weight 600), 6 px and the number of its threads (12 px, muted).
// Padding 14 px left and right, 4 px below, 2 px above the first group and 14 px above the
// others.
Item {
    id: root
    property var values: null
    readonly property string groupId: values ? values.chatId : ""
    readonly property string groupPicture: values ? values.groupPicture : "none"

    objectName: "thread-group-" + groupId
    height: (values && values.first ? 2 : 14) + line.height + 4
    Accessible.role: Accessible.Heading
    Accessible.name: values ? values.accessibleName : ""

    Row {
        id: line
        x: 14
        y: root.values && root.values.first ? 2 : 14
        width: root.width - 28
        height: 20
        spacing: 0
        Item {
            visible: root.groupPicture !== "none"
            width: visible ? 28 : 0
            height: 20
            Avatar {
                visible: root.groupPicture === "initials"
                size: 20
                initials: root.values ? root.values.groupInitials : ""
                color: root.values ? root.values.groupColor : "transparent"
                Accessible.ignored: true
            }
            Loader {
                active: root.groupPicture === "image"
                sourceComponent: AuthenticatedAvatar {
                    size: 20
                    avatarUrl: root.values ? root.values.groupPictureUrl : ""
                    initials: root.values ? root.values.groupInitials : ""
                    color: root.values ? root.values.groupColor : "transparent"
                }
            }
        }
        AppText {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, line.width - x - 6 - count.implicitWidth)
            text: root.values ? root.values.text : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.DemiBold
            lineHeight: 18
            color: Theme.colors.textSecondary
            Accessible.ignored: true
        }
        Item { width: 6; height: 1 }
        AppText {
            id: count
            objectName: "thread-group-count-" + root.groupId
            anchors.verticalCenter: parent.verticalCenter
            text: root.values ? String(root.values.count) : ""
            font.pixelSize: 12
            font.weight: Font.Normal
            lineHeight: 16
            color: Theme.colors.textTertiary
            Accessible.ignored: true
        }
    }
}
