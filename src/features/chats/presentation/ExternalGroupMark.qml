import QtQuick
import Quillora

// A chat hosted by another workspace: the pill with the workspace icon and the host's name (the
// icon alone without a name), with its tooltip.
GroupMarkPill {
    id: mark
    property string workspaceName: ""
    readonly property string tooltip: GroupMarks.externalTooltip(workspaceName)

    glyph: GroupMarks.workspaceGlyph
    label: workspaceName.trim()
    Accessible.role: Accessible.StaticText
    Accessible.name: tooltip

    HoverHandler { id: hover }
    AppTooltip {
        message: mark.tooltip
        shown: hover.hovered
    }
}
