import QtQuick
import Quillora

// The keyboard focus outline of controls that draw no focus state of their own: a 2 px
// selectedBorder ring 3 px outside the control's edge, shown while `shown` (the control's
// keyboard focus; a mouse click does not focus these controls).
//
//     FocusRing { shown: root.activeFocus; controlRadius: 12 }
Rectangle {
    property bool shown: false
    property real controlRadius: 0

    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius > 0 ? controlRadius + 3 : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.control.selectedBorder
    visible: shown
    Accessible.ignored: true
}
