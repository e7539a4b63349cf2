import QtQuick
import Quillora

// One field of the change-password screen: its label (13 px, weight 600, textSecondary) above
// the input (filled mutedSurface, hidden text with "•" unless shown, no suggestions), an eye
// button at its end (16 px, textTertiary, "Показать" / "Скрыть") that toggles this field's own
// visibility, and the message under it (12 px, danger) when there is one.
Column {
    id: field
    property string label: ""
    property string hint: ""
    property string message: ""
    property TextEditingController controller: null
    property bool shown: false
    property bool autofocus: false
    readonly property Item input: box.input
    signal submitted()

    spacing: 6

    AppText {
        text: field.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.colors.textSecondary
    }
    TextFieldControl {
        id: box
        objectName: field.objectName + "-input"
        width: field.width
        controller: field.controller
        hintText: field.hint
        accessibleName: field.label
        autofocus: field.autofocus
        obscureText: !field.shown
        keyboardType: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        fillColor: Theme.colors.mutedSurface
        suffixIcon: Component {
            AppIconAction {
                objectName: field.objectName + "-eye"
                glyph: field.shown ? 0xE0BB : 0xE0BA
                iconSize: 16
                iconColor: Theme.colors.textTertiary
                tooltip: field.shown ? "Скрыть" : "Показать"
                onClicked: field.shown = !field.shown
            }
        }
        onSubmitted: field.submitted()
    }
    AppText {
        objectName: field.objectName + "-message"
        visible: text.length > 0
        width: field.width
        text: field.message
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        font.pixelSize: 12
        color: Theme.colors.danger
        wrapMode: Text.Wrap
    }
}
