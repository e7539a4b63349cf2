import QtQuick
import Quillora

// A message hit's snippet: at most two lines cut with an ellipsis, plain runs 12 px in the
// secondary colour and the matched runs weight 600 in the strong accent. `markup` is built by
// the pane model from runs escaped one by one, so no markup of the message itself survives.
AppText {
    id: root
    property string markup: ""

    text: markup
    textFormat: Text.StyledText // markup-safe: snippetStyledText escapes each run of the message
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    font.pixelSize: 12
    font.weight: Font.Normal
    lineHeight: Math.round(12 * 1.4)
    verticalAlignment: Text.AlignTop
    color: Theme.colors.textSecondary
    Accessible.ignored: true
}
