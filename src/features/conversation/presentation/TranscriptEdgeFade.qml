import QtQuick
import QtQuick.Window
import Quillora

// Lets the messages melt away under the header and above the composer: the content is drawn
// through one shader pass that fades it out over `fadeTop` at the top and `fadeBottom` at the bottom.
// Where the scene graph cannot run shaders (the software backend) it is drawn unmasked.
Item {
    id: root
    property ConversationViewModel conversation: null
    property real fadeTop: 58
    property real fadeBottom: 104
    default property alias content: holder.data
    readonly property var stops: conversation ? conversation.edgeFadeStops(height, fadeTop, fadeBottom) : []
    readonly property bool masked: stops.length === 2
                                   && GraphicsInfo.api !== GraphicsInfo.Software
                                   && GraphicsInfo.api !== GraphicsInfo.Unknown
    objectName: "transcript-edge-fade"

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: root.masked
        layer.effect: ShaderEffect {
            property real stopA: root.stops.length === 2 ? root.stops[0] : 0
            property real stopB: root.stops.length === 2 ? root.stops[1] : 1
            fragmentShader: "qrc:/Quillora/shaders/edge_fade.frag.qsb"
        }
    }
}
