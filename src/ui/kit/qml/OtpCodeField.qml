import QtQuick
import Quillora

// The six-cell one-time-code input of the sign-in screen. An invisible input (opacity 0.01)
// fills the 48 px high row and takes focus, typing and pasting (digits only, at most six, so a
// pasted "123-456" arrives as "123456"); a screen reader finds it as the field "Код из письма"
// holding the digits. Over it six equal cells 8 px apart ("otp-cell-0" ...
// "otp-cell-5"): radius 12, `cellColor` over a backdrop blur of `blurSigma`, the digit 20 px bold
// in textPrimary; the next empty cell (the last when all are filled) is active while the field
// has focus, with a 1.5 px selectedBorder outline instead of the 1 px fieldBorder one.
//
//     OtpCodeField {
//         controller: screen.code; enabled: !screen.busy; hasError: screen.codeRejected
//         cellColor: Theme.colors.mutedSurface; blurSigma: 12; backdrop: pageBackground
//         onCompleted: (code) => screen.verify(code)
//     }
//
// `changed(text)` follows every edit; `completed(text)` follows it when six digits are in.
// Turning `hasError` on shakes the row once over 360 ms.
Item {
    id: root
    property TextEditingController controller: TextEditingController {}
    property bool hasError: false
    property color cellColor: Theme.colors.mutedSurface
    property real blurSigma: 0
    property Item backdrop: null
    property real shakeProgress: 1
    readonly property int activeCell: Kit.otpActiveCell(controller.length, input.activeFocus)
    readonly property alias input: input
    signal changed(string text)
    signal completed(string text)

    implicitWidth: 6 * 48 + 5 * 8
    implicitHeight: 48

    onHasErrorChanged: if (hasError) shake.restart()

    NumberAnimation {
        id: shake
        target: root
        property: "shakeProgress"
        from: 0
        to: 1
        duration: 360
    }

    Item {
        id: stack
        width: root.width
        height: 48
        x: Kit.otpShakeOffset(root.shakeProgress)

        TextInput {
            id: input
            anchors.fill: parent
            opacity: 0.01
            enabled: root.enabled
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 20
            inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeyDone
            // The field a screen reader reaches: its text is the digits typed so far, and it
            // holds the focus; the cells are only its picture.
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: "Код из письма"
        }
        TextEditBridge {
            target: input
            controller: root.controller
            filters: [digits, sixAtMost]
            onEdited: (text) => {
                root.changed(text)
                if (text.length === 6)
                    root.completed(text)
            }
        }
        DigitsOnly { id: digits }
        LengthLimit { id: sixAtMost; maxLength: 6 }

        Row {
            spacing: 8
            Repeater {
                model: 6
                Item {
                    id: cell
                    required property int index
                    readonly property bool active: root.activeCell === index
                    objectName: "otp-cell-" + index
                    width: (stack.width - 5 * 8) / 6
                    height: 48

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
                        color: root.cellColor
                        border.width: cell.active ? 1.5 : 1
                        border.color: cell.active ? Theme.control.selectedBorder : Theme.control.fieldBorder
                    }
                    AppText {
                        anchors.centerIn: parent
                        text: root.controller.text.charAt(cell.index)
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        lineHeight: Math.round(20 * 1.25)
                        color: Theme.colors.textPrimary
                    }
                }
            }
        }
    }
    Component.onCompleted: input.forceActiveFocus()
}
