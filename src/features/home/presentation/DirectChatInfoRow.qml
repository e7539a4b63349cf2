import QtQuick
import Quillora

// One row of the direct chat's information panel: an icon, a small muted label and the value
// below it (selectable for the e-mail).
Item {
    id: row
    property int glyph: 0
    property string label: ""
    property string value: ""
    property bool selectable: false

    implicitHeight: Math.max(56, texts.height + 24)
    height: implicitHeight

    Icon {
        x: 16
        y: 16
        glyph: row.glyph
        size: 20
        color: Theme.colors.textSecondary
    }
    Column {
        id: texts
        x: 52
        y: 12
        width: row.width - 68
        spacing: 2
        AppText {
            text: row.label
            font.pixelSize: 12
            color: Theme.colors.textMuted
        }
        TextEdit {
            width: parent.width
            text: row.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: row.selectable
            activeFocusOnPress: false
            color: Theme.colors.textPrimary
            selectionColor: Theme.colors.accentSoft
            selectedTextColor: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: TextEdit.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: row.label + ": " + text
        }
    }
}
