import QtQuick
import Quillora

// A titled group of the gallery.
Column {
    property string heading: ""
    spacing: 10
    width: 380
    AppText {
        text: parent.heading
        textStyle: Theme.typography.labelMedium
        color: Theme.colors.textTertiary
        font.capitalization: Font.AllUppercase
    }
}
