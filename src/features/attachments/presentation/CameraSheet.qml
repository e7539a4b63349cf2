import QtQuick
import QtMultimedia
import Quillora

// The camera sheet: a full-window page on black. The main picture is the photo under review
// (whole, letterboxed), a spinner while the camera opens or switches, the refusal's text, or the
// live picture (cropped to cover, mirrored for the front camera). Close button top left, switch
// button top right (only with several cameras), and at the bottom the shutter, or "Переснять"
// and "Отправить" for a photo. Tab goes close, switch, shutter (or "Переснять", "Отправить");
// Space or Enter presses; Escape closes the page with nothing.
FocusScope {
    id: page
    property CameraSheetViewModel sheet: null
    signal finished(var result)

    // The sheet's insets: the platform's safe area is the window here.
    readonly property real edge: 16
    readonly property real bottomEdge: 32

    implicitWidth: 1280
    implicitHeight: 720
    focus: true
    Keys.onEscapePressed: if (page.sheet) page.sheet.close()

    Connections {
        target: page.sheet
        function onClosed() { page.finished(null) }
    }

    // The camera page is black in both themes, like the picture it frames.
    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VideoOutput {
        id: live
        objectName: "camera-preview"
        anchors.fill: parent
        visible: page.sheet && page.sheet.view === CameraSheetViewModel.Live
        fillMode: VideoOutput.PreserveAspectCrop
        transform: Scale {
            origin.x: live.width / 2
            xScale: page.sheet && page.sheet.mirrored ? -1 : 1
        }
        Component.onCompleted: {
            if (page.sheet)
                page.sheet.preview.videoSink = live.videoSink
        }
    }

    PhotoFrame {
        objectName: "camera-shot"
        anchors.fill: parent
        visible: page.sheet && page.sheet.view === CameraSheetViewModel.Photo
        image: page.sheet ? page.sheet.photo : undefined
    }

    ProgressSpinner {
        anchors.centerIn: parent
        width: 32
        height: 32
        strokeWidth: 3
        color: "white"
        visible: page.sheet && page.sheet.view === CameraSheetViewModel.Spinner
    }

    AppText {
        objectName: "camera-refusal"
        anchors.centerIn: parent
        width: Math.min(360, parent.width - 48)
        visible: page.sheet && page.sheet.view === CameraSheetViewModel.Refusal
        text: page.sheet ? page.sheet.refusalText : ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        lineHeight: Math.round(16 * 1.4)
        color: "white"
    }

    CircleButton {
        id: closeButton
        objectName: "camera-close"
        x: page.edge
        y: page.edge
        size: 44
        glyph: 0xE1B2 // x
        tooltip: "Закрыть"
        iconColor: "white"
        fill: Qt.rgba(0, 0, 0, 0.4)
        activeFocusOnTab: true
        focus: true
        KeyNavigation.tab: flipButton.visible ? flipButton : shutter.visible ? shutter : again.visible ? again : closeButton
        onClicked: page.sheet.close()
    }

    CircleButton {
        id: flipButton
        objectName: "camera-flip"
        anchors.right: parent.right
        anchors.rightMargin: page.edge
        y: page.edge
        size: 44
        glyph: 0xE17C // switch-camera
        visible: page.sheet && page.sheet.showSwitch
        hasAction: page.sheet ? page.sheet.switchEnabled : false
        tooltip: page.sheet ? page.sheet.switchLabel : ""
        iconColor: "white"
        fill: Qt.rgba(0, 0, 0, 0.4)
        activeFocusOnTab: true
        KeyNavigation.tab: shutter.visible ? shutter : (again.visible ? again : closeButton)
        onClicked: page.sheet.flip()
    }

    AppButton {
        id: shutter
        objectName: "camera-shutter"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.bottomEdge
        width: 72
        height: 72
        visible: page.sheet && page.sheet.controls === CameraSheetViewModel.Shutter
        enabled: page.sheet && !page.sheet.capturing
        opacity: page.sheet && page.sheet.capturing ? 0.5 : 1
        focusPolicy: Qt.StrongFocus
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Снять"
        KeyNavigation.tab: closeButton
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: page.sheet.shoot()
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: "white"
                border.width: 4
            }
            Rectangle {
                anchors.centerIn: parent
                width: shutter.pressed ? 52 : 56
                height: width
                radius: width / 2
                color: "white"
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: width / 2
                color: "transparent"
                border.color: Theme.colors.accent
                border.width: 2
                visible: shutter.visualFocus
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.bottomEdge
        spacing: 16
        visible: page.sheet && page.sheet.controls === CameraSheetViewModel.Review

        FlatButton {
            id: again
            objectName: "camera-again"
            label: "Переснять"
            backgroundColor: Qt.rgba(1, 1, 1, again.hovered || again.visualFocus ? 0.24 : 0.16)
            foregroundColor: "white"
            activeFocusOnTab: true
            KeyNavigation.tab: use
            onClicked: page.sheet.retake()
        }
        FlatButton {
            id: use
            objectName: "camera-use"
            label: "Отправить"
            backgroundColor: Theme.colors.accent
            foregroundColor: Theme.colors.onAccent
            activeFocusOnTab: true
            KeyNavigation.tab: closeButton
            onClicked: page.sheet.send()
        }
    }
}
