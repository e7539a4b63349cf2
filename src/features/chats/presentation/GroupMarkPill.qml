import QtQuick
import Quillora

// The shared pill of the guest and external-group marks: a fixed height (18 px × the text
// scale, never grown by its content), fully rounded, the secondary text colour on a 14 % tint of
// it, holding the optional icon and then the optional label (11 px semibold, one line). A label
// that does not fit is cut with an ellipsis instead of widening the pill.
Item {
    id: pill
    property string label: ""
    property int glyph: 0
    property real textScale: 1
    readonly property color tone: Theme.colors.textSecondary
    readonly property real padding: 6 * textScale
    readonly property real gap: 3 * textScale
    readonly property real iconSize: GroupMarks.iconSize(textScale)

    implicitHeight: GroupMarks.height(textScale)
    height: implicitHeight
    implicitWidth: Math.ceil(padding * 2 + (glyph > 0 ? iconSize : 0)
                             + (glyph > 0 && label.length > 0 ? gap : 0)
                             + (label.length > 0 ? text.implicitWidth : 0))

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(pill.tone.r, pill.tone.g, pill.tone.b, 0.14)
    }
    Row {
        x: pill.padding
        height: parent.height
        width: parent.width - 2 * pill.padding
        spacing: pill.gap
        Icon {
            id: icon
            visible: pill.glyph > 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: pill.glyph
            size: pill.iconSize
            color: pill.tone
        }
        Text {
            id: text
            visible: pill.label.length > 0
            height: parent.height
            width: Math.max(0, parent.width - (icon.visible ? icon.width + pill.gap : 0))
            text: pill.label
            textFormat: Text.PlainText
            color: pill.tone
            font.family: Theme.fontFamily
            font.pixelSize: GroupMarks.fontSize(pill.textScale)
            font.weight: Font.DemiBold
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            renderType: Text.QtRendering
        }
    }
}
