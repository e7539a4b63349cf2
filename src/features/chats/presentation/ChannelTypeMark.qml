import QtQuick
import Quillora

// A group's access type after its title: the public or the lock icon (12 px, muted) with its
// tooltip for exactly "public" or "private"; anything else is an empty item of no size.
Item {
    id: mark
    property string accessType: ""
    readonly property int glyph: GroupMarks.accessGlyph(accessType)

    objectName: "channel-type-mark"
    visible: glyph > 0
    implicitWidth: glyph > 0 ? 12 : 0
    implicitHeight: glyph > 0 ? 12 : 0
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: GroupMarks.accessTooltip(accessType)
    Accessible.ignored: glyph === 0

    Icon {
        anchors.centerIn: parent
        glyph: mark.glyph
        size: 12
        color: Theme.colors.textMuted
    }
    HoverHandler { id: hover }
    AppTooltip {
        message: GroupMarks.accessTooltip(mark.accessType)
        shown: hover.hovered
    }
}
