import QtQuick
import Quillora

// The kit's plain single-line field (sheets, the sign-in screen): filled with `fillColor`,
// 12 px inside on every side, at least 48 high, a 1 px outline of radius 12 (fieldBorder, or
// selectedBorder while focused); text 14 px in textSecondary with the hint in textSubtle.
//
//     TextFieldControl {
//         controller: screen.email          // a TextEditingController; the field makes one if none
//         hintText: "Электронная почта"
//         inputFilters: [CodePointLimit { maxCodePoints: 254 }]
//         onSubmitted: (text) => screen.submit()
//     }
//
// `maxLength` (user-perceived characters, -1 for none) is enforced without a counter.
// `obscureText` shows "•" for each character. With `blurSigma` above 0 the field is clipped to
// its rounded shape over a blur of `backdrop` (what lies beneath it).
Item {
    id: root
    property TextEditingController controller: TextEditingController {}
    property string hintText: ""
    // What a screen reader calls the field: the hint, unless a label beside it names it better.
    property string accessibleName: hintText
    property int maxLength: -1
    property bool autofocus: false
    property bool obscureText: false
    property int keyboardType: Qt.ImhNone
    property list<InputFilter> inputFilters
    property Component suffixIcon: null
    property size suffixIconConstraints: Qt.size(48, 48)
    property color fillColor: Theme.control.disabled
    property real blurSigma: 0
    property Item backdrop: null
    readonly property bool focused: input.activeFocus
    readonly property alias input: input
    signal changed(string text)
    signal submitted(string text)

    implicitWidth: 320
    implicitHeight: Math.max(48, input.implicitHeight + 24)

    BackdropBlur {
        anchors.fill: parent
        source: root.backdrop
        sigma: root.blurSigma
        radius: 12
        visible: root.blurSigma > 0
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: root.fillColor
        border.width: 1
        border.color: root.focused ? Theme.control.selectedBorder : Theme.control.fieldBorder
    }
    TextInput {
        id: input
        x: 12
        width: root.width - 24 - (suffix.item ? suffix.width : 0)
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        color: Theme.colors.textSecondary
        selectionColor: Theme.colors.accentSoft
        selectedTextColor: Theme.colors.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.letterSpacing: 0
        echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        passwordMaskDelay: 0
        inputMethodHints: root.keyboardType | (root.obscureText ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : 0)
        selectByMouse: true
        cursorDelegate: TextCursor {}
        activeFocusOnTab: true
        Accessible.name: root.accessibleName
        onAccepted: root.submitted(text)

        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: root.hintText
            visible: root.controller.length === 0
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSubtle
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Loader {
        id: suffix
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: item ? Math.max(root.suffixIconConstraints.width, item.implicitWidth) : 0
        height: item ? Math.max(root.suffixIconConstraints.height, item.implicitHeight) : 0
        sourceComponent: root.suffixIcon
    }
    LengthLimit { id: lengthLimit; maxLength: root.maxLength }
    TextEditBridge {
        target: input
        controller: root.controller
        filters: root.maxLength >= 0 ? Array.from(root.inputFilters).concat([lengthLimit])
                                     : Array.from(root.inputFilters)
        onEdited: (text) => root.changed(text)
    }
    Component.onCompleted: if (autofocus) input.forceActiveFocus()
}
