import QtQuick
import Quillora

// What stands on the media or files page of the direct chat's information screen until the
// chat's attachment pane is given: a muted line naming the pane.
Item {
    id: standIn
    property string category: ""

    AppText {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        text: "ChatAttachmentPane · " + standIn.category
        textStyle: Theme.typography.bodyMedium
        color: Theme.colors.textTertiary
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
