import QtQuick
import Quillora

// A GIF in its box (the renderer's size): the placeholder colour until the first frame, the
// animation, and the provider's credit mark in the bottom-left corner; when the GIF cannot be
// loaded (or its address is not a web address), its description in its place ("gif-unavailable").
Item {
    id: root
    property var values: ({})

    readonly property bool failed: (values.source || "").length === 0 || gif.status === Image.Error

    objectName: "gif-body"
    width: values.width || 0
    height: values.height || 0
    Accessible.role: Accessible.Graphic
    Accessible.name: values.description || ""

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.placeholderSurface
    }
    AnimatedImage {
        id: gif
        objectName: "gif-image-" + (root.values.assetId || "")
        anchors.fill: parent
        visible: !root.failed
        source: root.values.source || ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        playing: visible
        Accessible.ignored: true
    }
    Item {
        objectName: "gif-unavailable"
        visible: root.failed
        anchors.fill: parent
        AppText {
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            text: root.values.description || ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            lineHeight: Math.round(13 * 1.35)
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 3
            color: Theme.colors.textSecondary
        }
    }
    Rectangle {
        visible: (root.values.credit || "").length > 0
        x: 6
        y: root.height - height - 6
        width: credit.width + 10
        height: credit.height + 6
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.55)
        Image {
            id: credit
            objectName: "gif-attribution"
            x: 5
            y: 3
            height: 11
            fillMode: Image.PreserveAspectFit
            source: "qrc:/assets/branding/klipy-watermark.svg"
            sourceSize.height: 22
            Accessible.role: Accessible.Graphic
            Accessible.name: root.values.credit || ""
        }
    }
}
