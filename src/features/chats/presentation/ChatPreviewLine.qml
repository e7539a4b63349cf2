import QtQuick
import Quillora

// The preview line of a chat row (key "chat-preview-<id>"): an optional prefix ("Черновик: "
// in the accent colour, or the sender's "<name>: " in the primary colour) and the text, 13 px
// in the muted colour, on one line. Both are drawn as plain text side by side, so nothing a
// person wrote is read as markup. Without `fade` the text ends in an ellipsis; with it the line
// is clipped, and when it is wider than the room by more than 0.5 px its last 12 px fade into
// `fadeColor` (the row's current fill) — a plain gradient, so the software scene graph draws
// it too.
Item {
    id: root
    property string chatId: ""
    property string prefix: ""
    property bool draftPrefix: false
    property string text: ""
    property bool fade: false
    property color fadeColor: Theme.colors.background
    readonly property real leadWidth: lead.visible ? lead.implicitWidth : 0
    readonly property bool overflows: leadWidth + body.implicitWidth - width > 0.5

    objectName: "chat-preview-" + chatId
    height: 18
    clip: true
    Accessible.ignored: true

    AppText {
        id: lead
        // At its natural width (the line clips a prefix wider than the row).
        visible: root.prefix.length > 0
        text: root.prefix
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        font.pixelSize: 13
        font.weight: Font.Normal
        font.letterSpacing: 0
        lineHeight: 18
        color: root.draftPrefix ? Theme.colors.accent : Theme.colors.textPrimary
    }
    AppText {
        id: body
        x: root.leadWidth
        width: root.fade ? implicitWidth : Math.max(0, root.width - x)
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        elide: root.fade ? Text.ElideNone : Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 13
        font.weight: Font.Normal
        font.letterSpacing: 0
        lineHeight: 18
        color: Theme.colors.textTertiary
    }
    Rectangle {
        objectName: "chat-preview-fade-" + root.chatId
        visible: root.fade && root.overflows && root.width > 12
        anchors.right: parent.right
        width: 12
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(root.fadeColor.r, root.fadeColor.g, root.fadeColor.b, 0) }
            GradientStop { position: 1; color: root.fadeColor }
        }
    }
}
