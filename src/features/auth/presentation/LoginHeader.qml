import QtQuick
import Quillora

// The head of a sign-in step. With `showsLogo`: the 72 px logo tile, the product name (16 px,
// weight 600, textPrimary), the step's subtitle (13 px textSecondary, centred, at most two lines)
// and a fading divider. Without it: the subtitle alone and a 24 px gap.
Column {
    id: head
    property bool showsLogo: true
    property string subtitle: ""

    spacing: 0

    LogoTile {
        visible: head.showsLogo
        size: 72
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Item { visible: head.showsLogo; width: 1; height: 16 }
    AppText {
        visible: head.showsLogo
        width: head.width
        text: "Quillora"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.colors.textPrimary
        horizontalAlignment: Text.AlignHCenter
        lineHeight: Math.round(16 * 1.3)
    }
    Item { visible: head.showsLogo && head.subtitle.length > 0; width: 1; height: 4 }
    AppText {
        objectName: "login-subtitle"
        visible: head.subtitle.length > 0
        width: head.width
        text: head.subtitle
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: 13
        font.weight: Font.Normal
        color: Theme.colors.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        lineHeight: Math.round(13 * 1.35)
    }
    Item { visible: head.showsLogo; width: 1; height: 20 }
    FadingDivider {
        visible: head.showsLogo
        width: head.width
    }
    Item { width: 1; height: head.showsLogo ? 20 : 24 }
}
