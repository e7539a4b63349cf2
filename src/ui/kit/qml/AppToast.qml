import QtQuick
import Quillora

// The toast card: the tone icon, the message (at most 3 lines), an optional action and the
// close button, on the card surface with its border and shadows. The action sits in the
// message row when the inner width is at least 340, under it (trailing) otherwise.
Item {
    id: toast
    objectName: "app-toast-surface"
    property string message: ""
    property int tone: 0
    property string actionLabel: ""
    property bool hasAction: false
    property bool actionEnabled: true
    signal actionPressed()
    signal closePressed()

    readonly property real innerWidth: width - 2 - 24
    readonly property bool inlineAction: hasAction && innerWidth >= 340

    implicitWidth: 420
    implicitHeight: content.implicitHeight + 16 + 2
    // A screen reader announces the toast's message; its buttons stay inside it.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    Shadows { radius: 12; shadows: Theme.toast.shadows }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.toast.surface
        border.color: Theme.toast.border
        border.width: 1
    }

    Column {
        id: content
        x: 13
        y: 9
        width: toast.innerWidth
        spacing: 4

        Row {
            id: messageRow
            width: parent.width
            Icon {
                glyph: Theme.toneGlyph(toast.tone)
                size: 16
                y: 2
                color: Theme.toneColor(toast.tone)
            }
            Item { width: 8; height: 1 }
            AppText {
                id: text
                width: messageRow.width - 16 - 8 - 4 - close.width
                       - (toast.inlineAction ? inlineActionButton.width + 4 : 0)
                text: toast.message
                textStyle: Theme.typography.toastMessage
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Item { width: toast.inlineAction ? 4 : 0; height: 1 }
            ToastActionButton {
                id: inlineActionButton
                visible: toast.inlineAction
                label: toast.actionLabel
                enabled: toast.actionEnabled
                maxWidth: Math.max(48, messageRow.width / 2)
                onClicked: toast.actionPressed()
            }
            Item { width: 4; height: 1 }
            AppButton {
                id: close
                objectName: "app-toast-close"
                width: 48
                height: 48
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Закрыть"
                Keys.onReturnPressed: close.clicked()
                Keys.onEnterPressed: close.clicked()
                background: Rectangle {
                    radius: 6
                    color: Theme.toast.focusFill
                    visible: close.hovered || close.pressed || close.visualFocus
                }
                contentItem: Item {
                    Icon { anchors.centerIn: parent; glyph: 0xE1B2; size: 16; color: Theme.toast.close }
                }
                onClicked: toast.closePressed()
                AppTooltip { message: "Закрыть"; shown: close.hovered }
            }
        }
        ToastActionButton {
            visible: toast.hasAction && !toast.inlineAction
            anchors.right: parent.right
            label: toast.actionLabel
            enabled: toast.actionEnabled
            maxWidth: content.width
            onClicked: toast.actionPressed()
        }
    }
}
