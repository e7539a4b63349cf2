import QtQuick
import Quillora

// A new-password field of the sign-in screen: hidden text unless `shown`, and an eye button at
// its end (tooltip `toggleTooltip`) that asks to toggle it. Keyed `objectName` + "-eye".
TextFieldControl {
    id: field
    property bool shown: false
    property string toggleTooltip: ""
    signal toggled()

    obscureText: !shown
    keyboardType: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    blurSigma: 12
    suffixIcon: Component {
        AppIconAction {
            objectName: field.objectName + "-eye"
            glyph: field.shown ? 0xE0BB : 0xE0BA
            tooltip: field.toggleTooltip
            onClicked: field.toggled()
        }
    }
}
