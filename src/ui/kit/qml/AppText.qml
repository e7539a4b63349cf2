import QtQuick
import Quillora

// Text in the UI font with one of the theme's text styles (size, weight, line height as a
// multiple of the size, letter spacing, colour). Plain text unless a caller says otherwise:
// names and titles from outside never become markup.
Text {
    property var textStyle: Theme.typography.bodyMedium

    textFormat: Text.PlainText

    color: textStyle.color
    font.family: Theme.fontFamily
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(textStyle.size * textStyle.lineHeight)
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
