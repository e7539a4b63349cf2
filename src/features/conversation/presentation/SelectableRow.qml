import QtQuick
import Quillora

// A message row while messages are picked: a 34 px lead with a 22 px circle (filled with the
// accent and a white check when picked, an outline of 1.5 px when not, cross-fading in 180 ms)
// before the row, which takes no input meanwhile. A tap or Space toggles; a row that cannot be
// picked shows no circle and does not react. For screen readers it is a check box named by
// the message's text.
FocusScope {
    id: root
    property bool active: false
    property bool selected: false
    property bool selectable: false
    property string name: ""
    // The row of the message: its key names this item ("message-row-<id>"), put together in
    // C++ rather than by the script engine for every message a reused row shows.
    property TimelineRowBase rowValues: null
    default property alias child: holder.data
    signal toggled()

    // The holder is a Column: its height is worked out in C++, where reading childrenRect
    // here would make a script object for the rectangle each time the bubble changes size.
    implicitHeight: holder.height
    objectName: rowValues ? "message-row-" + rowValues.messageId : ""
    activeFocusOnTab: active && selectable
    Accessible.role: active && selectable ? Accessible.CheckBox : Accessible.NoRole
    Accessible.name: name
    Accessible.checkable: active && selectable
    Accessible.checked: selected
    Accessible.ignored: !(active && selectable)
    Accessible.onToggleAction: if (active && selectable) root.toggled()
    Accessible.onPressAction: if (active && selectable) root.toggled()
    Keys.onSpacePressed: if (active && selectable) root.toggled()

    // The circles exist only while messages are picked: rows outside a selection make none.
    Loader {
        id: lead
        active: root.active
        width: root.active ? 34 : 0
        height: root.height
        visible: root.active && root.selectable
        sourceComponent: Item {
            width: lead.width
            height: lead.height
            Rectangle {
                objectName: "picked"
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: Theme.colors.accent
                opacity: root.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Kit.disableAnimations ? 0 : 180 } }
                Icon {
                    anchors.centerIn: parent
                    glyph: 0xE06C
                    size: 14
                    color: "white"
                }
            }
            Rectangle {
                objectName: "empty"
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: "transparent"
                border.width: 1.5
                border.color: Theme.colors.textTertiary
                opacity: root.selected ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: Kit.disableAnimations ? 0 : 180 } }
            }
        }
    }
    Column {
        id: holder
        x: lead.width
        width: root.width - x
        enabled: !root.active
    }
    TapHandler {
        enabled: root.active && root.selectable
        onTapped: root.toggled()
        onLongPressed: root.toggled()
    }
    FocusRing { shown: root.activeFocus; controlRadius: 8 }
}
