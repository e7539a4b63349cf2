import QtQuick
import QtQuick.Templates as T
import Quillora

// The theme's tooltip: shown after 2 s of hover, gone at once; 12 px above its parent when
// there is room (below otherwise), centred on it; card fill, 1 px borderStrong border, radius 8,
// padding 12 x 8, text 10 px semibold.
T.ToolTip {
    id: tip
    property string message: ""
    property bool shown: false

    readonly property var tipStyle: Theme.styles.tooltip
    readonly property real above: parent ? parent.mapToItem(null, 0, 0).y : 0

    text: message
    visible: shown && message.length > 0 && parent !== null && parent.visible
    delay: tipStyle.waitMs
    timeout: -1
    margins: 8
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: above - implicitHeight - tipStyle.verticalOffset >= 0
       ? -implicitHeight - tipStyle.verticalOffset
       : (parent ? parent.height + tipStyle.verticalOffset : 0)
    leftPadding: tipStyle.paddingHorizontal
    rightPadding: tipStyle.paddingHorizontal
    topPadding: tipStyle.paddingVertical
    bottomPadding: tipStyle.paddingVertical
    implicitWidth: Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.ceil(contentItem.implicitHeight) + topPadding + bottomPadding
    closePolicy: T.Popup.NoAutoClose

    enter: null
    exit: null

    // Laid out once asked for: a list row made with its tooltips shapes no text for them.
    contentItem: AppText {
        Accessible.ignored: true
        text: tip.shown ? tip.text : ""
        textStyle: tip.tipStyle.textStyle
    }
    background: Rectangle {
        color: tip.tipStyle.fill
        border.color: tip.tipStyle.border
        border.width: 1
        radius: tip.tipStyle.radius
        Shadows { radius: parent.radius; shadows: [tip.tipStyle.shadow] }
    }
}
