import QtQuick
import QtQuick.Shapes
import Quillora

// The main call button: a 148 x 44 "Подключиться" pill in the success colour while the person
// is not in the call (`mode` "join"), a 44 x 44 round hang-up button in the danger colour while
// they are ("hangup"). A glass pill with a white sheen from the top-left to the bottom-right
// corner and a faint white border; hover and press tint it. A change of mode animates the width
// over 220 ms and cross-fades the content. Without an action (`hasAction` false) it keeps its
// colours but does not react and is announced as disabled.
AppButton {
    id: control
    property string mode: "join"
    property bool hasAction: true
    property Item backdrop: null
    readonly property bool joining: mode !== "hangup"
    readonly property string label: joining ? "Подключиться" : "Покинуть беседку"
    property bool held: false

    objectName: "gazebo-call-action"
    implicitWidth: sized.width
    implicitHeight: 44
    enabled: hasAction
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    // Qt Quick 6.4 passes no disabled state to assistive technology; say it in words.
    Accessible.description: hasAction ? "" : "Недоступно"
    onPressedChanged: if (held !== pressed) held = pressed
    onEnabledChanged: if (!enabled) held = false
    Keys.onReturnPressed: if (hasAction) clicked()
    Keys.onEnterPressed: if (hasAction) clicked()

    scale: held ? 1.06 : 1.0
    Behavior on scale {
        NumberAnimation {
            duration: control.held ? 120 : 180
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.curves.easeOutBack
        }
    }

    background: Item {
        Item {
            id: sized
            objectName: "gazebo-call-action-size"
            height: 44
            width: control.joining ? 148 : 44
            anchors.centerIn: parent
            Behavior on width {
                NumberAnimation {
                    duration: 220
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.curves.easeInOutCubic
                }
            }

            GlassSurface {
                anchors.fill: parent
                radius: 999
                backdrop: control.backdrop
                fill: control.joining ? Theme.colors.success : Theme.colors.danger
                borderColor: Qt.rgba(1, 1, 1, 0.16)
                borderGradient: undefined
                Behavior on fill { ColorAnimation { duration: 220 } }
            }
            // The sheen: white at 34 %, 8 % and 18 % from the top-left to the bottom-right.
            Shape {
                anchors.fill: parent
                Accessible.ignored: true
                ShapePath {
                    readonly property real r: sized.height / 2
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0
                        x2: sized.width; y2: sized.height
                        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.34) }
                        GradientStop { position: 0.58; color: Qt.rgba(1, 1, 1, 0.08) }
                        GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.18) }
                    }
                    startX: r; startY: 0
                    PathLine { x: sized.width - sized.height / 2; y: 0 }
                    PathArc {
                        x: sized.width - sized.height / 2; y: sized.height
                        radiusX: sized.height / 2; radiusY: sized.height / 2
                    }
                    PathLine { x: sized.height / 2; y: sized.height }
                    PathArc {
                        x: sized.height / 2; y: 0
                        radiusX: sized.height / 2; radiusY: sized.height / 2
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.glass.interactiveFill
                visible: control.hasAction && (control.hovered || control.pressed || control.visualFocus)
            }
        }
    }

    contentItem: Item {
        Accessible.ignored: true
        AppText {
            objectName: "gazebo-call-action-join-label"
            anchors.centerIn: parent
            text: "Подключиться"
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
            width: Math.min(implicitWidth, sized.width - 16)
            horizontalAlignment: Text.AlignHCenter
            opacity: control.joining ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 220
                    easing.type: Easing.Bezier
                    easing.bezierCurve: control.joining ? Theme.curves.easeOutCubic : Theme.curves.easeInCubic
                }
            }
        }
        Icon {
            objectName: "gazebo-call-action-hangup-icon"
            anchors.centerIn: parent
            glyph: 0xE138 // phone-off
            size: 21
            color: "white"
            opacity: control.joining ? 0 : 1
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 220
                    easing.type: Easing.Bezier
                    easing.bezierCurve: control.joining ? Theme.curves.easeInCubic : Theme.curves.easeOutCubic
                }
            }
        }
    }
    AppTooltip { message: control.label; shown: control.hovered }
}
