import QtQuick
import Quillora

// A Lucide glyph by code point, `size` px square, centred.
Text {
    id: icon
    property int glyph: 0
    property real size: Theme.styles.iconSize

    width: size
    height: size
    text: glyph > 0 ? String.fromCodePoint(glyph) : ""
    textFormat: Text.PlainText
    color: Theme.styles.iconColor
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    lineHeightMode: Text.FixedHeight
    lineHeight: size
    renderType: Text.QtRendering
    Accessible.ignored: true
}
