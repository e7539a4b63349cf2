import QtQuick
import Quillora

// The sign-in screen's error box: danger at opacity 0.09 as fill, a 1 px border of danger at
// opacity 0.24, corner radius 12, a 17 px warning icon in danger and the text 13 px in
// textPrimary. It fades and unfolds in over 180 ms (ease-out) and folds away over 180 ms
// (ease-in); a different message replaces the old one with the same animation. A box made with a
// message shows it at once.
Item {
    id: box
    property string message: ""
    property string shown: ""
    property real reveal: 0
    readonly property color danger: Theme.colors.danger

    objectName: "login-error-box"
    implicitWidth: 360
    height: frame.item ? Math.round(frame.item.implicitHeight * reveal) : 0
    opacity: reveal
    visible: reveal > 0
    clip: true
    Accessible.role: Accessible.AlertMessage
    Accessible.name: shown

    onMessageChanged: {
        if (message.length > 0) {
            outward.stop()
            shown = message
            reveal = 0
            inward.restart()
        } else {
            inward.stop()
            outward.restart()
        }
    }
    Component.onCompleted: if (message.length > 0) { shown = message; reveal = 1 }

    NumberAnimation {
        id: inward
        target: box
        property: "reveal"
        to: 1
        duration: 180
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.curves.easeOut
    }
    NumberAnimation {
        id: outward
        target: box
        property: "reveal"
        to: 0
        duration: 180
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.curves.easeIn
        onFinished: box.shown = ""
    }

    // Made while there is a message to show: most showings of a step have none.
    Loader {
        id: frame
        active: box.shown.length > 0
        width: box.width
        sourceComponent: Rectangle {
            width: box.width
            implicitHeight: Math.max(row.implicitHeight, 17) + 24
            height: implicitHeight
            radius: 12
            color: Qt.rgba(box.danger.r, box.danger.g, box.danger.b, 0.09)
            border.width: 1
            border.color: Qt.rgba(box.danger.r, box.danger.g, box.danger.b, 0.24)

            Row {
                id: row
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                Icon {
                    glyph: 0xE193
                    size: 17
                    color: box.danger
                }
                AppText {
                    width: row.width - 27
                    text: box.shown
                    font.pixelSize: 13
                    color: Theme.colors.textPrimary
                    wrapMode: Text.Wrap
                    lineHeight: Math.round(13 * 1.35)
                }
            }
        }
    }
}
