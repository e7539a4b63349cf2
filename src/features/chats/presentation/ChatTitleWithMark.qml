import QtQuick
import Quillora

// A chat title followed, for a chat hosted by another workspace, by its external mark: the title
// shrinks first (cut with an ellipsis), a 6 px gap, then the mark at most 45 % of the row's
// width. A chat that is not external shows the title alone, with no gap.
Item {
    id: row
    property string title: ""
    property bool external: false
    property string workspaceName: ""
    property string markKey: ""
    // The title text's own key, for rows that are looked up by it.
    property string titleKey: ""
    property var textStyle: Theme.typography.bodyLarge
    property color color: textStyle.color
    property real textScale: 1
    readonly property real markWidth: external
        ? Math.min(mark.implicitWidth, GroupMarks.externalMaxWidth(width)) : 0

    implicitWidth: titleText.implicitWidth + (external ? 6 + mark.implicitWidth : 0)
    implicitHeight: Math.max(titleText.implicitHeight, external ? mark.height : 0)

    AppText {
        id: titleText
        objectName: row.titleKey
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width - (row.external ? row.markWidth + 6 : 0))
        text: row.title
        textFormat: Text.PlainText
        textStyle: row.textStyle
        color: row.color
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    ExternalGroupMark {
        id: mark
        objectName: row.markKey
        visible: row.external
        x: titleText.width + 6
        anchors.verticalCenter: parent.verticalCenter
        width: row.markWidth
        workspaceName: row.workspaceName
        textScale: row.textScale
    }
}
