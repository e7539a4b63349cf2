import QtQuick
import QtQuick.Templates as T
import Quillora

// The tab strip of the workspace screens: one tab per key (key "members-tab-" + key), the
// labels on one line and scaled down to fit, the current one on the card surface. Tab reaches
// the strip, the arrow keys move the selection, `selected(key)` reports a choice.
Rectangle {
    id: strip
    property var keys: []
    property var labels: []
    property string current: ""
    signal selected(string key)

    implicitHeight: 40
    radius: 12
    color: Theme.colors.mutedSurface
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Разделы участников"
    border.width: activeFocus ? 2 : 0
    border.color: Theme.colors.accent

    function move(step) {
        const at = keys.indexOf(current)
        const next = Math.max(0, Math.min(keys.length - 1, at + step))
        if (next !== at)
            selected(keys[next])
    }
    Keys.onLeftPressed: move(-1)
    Keys.onRightPressed: move(1)

    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: strip.keys
            // A tab button template: screen readers keep its page-tab role (a plain button
            // template's role is reset to a button when they start).
            delegate: T.TabButton {
                id: tab
                required property string modelData
                required property int index
                readonly property bool isCurrent: modelData === strip.current
                objectName: "members-tab-" + modelData
                width: (strip.width - 6) / Math.max(1, strip.keys.length)
                height: strip.height - 6
                focusPolicy: Qt.NoFocus
                checkable: false
                Accessible.role: Accessible.PageTab
                Accessible.name: strip.labels[index] || ""
                Accessible.selected: isCurrent
                // The template's own press action emits no click: a screen reader's press
                // opens the tab as a click does.
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: strip.selected(modelData)
                background: Rectangle {
                    radius: 10
                    color: tab.isCurrent ? Theme.colors.cardSurface : "transparent"
                }
                contentItem: AppText {
                    text: strip.labels[tab.index] || ""
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    font.pixelSize: 14
                    font.weight: tab.isCurrent ? Font.DemiBold : Font.Medium
                    color: tab.isCurrent ? Theme.colors.textPrimary : Theme.colors.textTertiary
                    maximumLineCount: 1
                }
            }
        }
    }
}
