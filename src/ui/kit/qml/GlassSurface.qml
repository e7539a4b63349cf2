import QtQuick
import Quillora

// The translucent panel: glass shadows, a sigma-20 blur of `backdrop` (when given and the scene
// graph can), the glass fill, the content with `padding`, and over it the 1 px border (the
// border gradient in dark themes).
Item {
    id: root
    default property alias content: body.data
    property Item backdrop: null
    property real padding: 0
    property real radius: 0
    property color fill: Theme.glass.fill
    property color borderColor: Theme.glass.border
    property var borderGradient: Theme.glass.hasBorderGradient ? Theme.glass.borderGradient : undefined
    property real borderWidth: 1
    readonly property real shapeRadius: Math.min(radius, width / 2, height / 2)

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    Component.onCompleted: GlassMotion.acquire()
    Component.onDestruction: GlassMotion.release()

    Shadows { radius: root.shapeRadius; shadows: Theme.glass.shadows }
    BackdropBlur {
        anchors.fill: parent
        source: root.backdrop
        sigma: 20
        radius: root.shapeRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: root.shapeRadius
        color: root.fill
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
    }
    RoundedBorder {
        objectName: "glass-surface-border"
        anchors.fill: parent
        radius: root.shapeRadius
        borderWidth: root.borderWidth
        color: root.borderColor
        gradient: root.borderGradient
        gradientOffset: GlassMotion.offset
    }
}
