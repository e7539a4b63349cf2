import QtQuick
import QtQuick.Templates as T
import Quillora

// A pop-up menu at a point, kept 8 px inside the window: menuSurface, radius 16 with a 1 px
// border, 8 px above and below the entries. `entries` are plain objects {label, icon,
// destructive, enabled, divider, height}; `chosen(index)` or `dismissed()` ends it (a click
// outside or Escape dismisses). `compact` draws desktop action entries (16 px icon, 10 px,
// 13 px label); otherwise menu entries (18 px icon, 12 px, 14 px label). The arrow keys move
// between the enabled entries, Enter or Space chooses the one with focus.
Item {
    id: popup
    property var entries: []
    property point at: Qt.point(0, 0)
    property bool compact: false
    signal chosen(int index)
    // An entry drawn by its own QML (`source`) picked a value.
    signal picked(int index, var value)
    signal dismissed()

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: popup.dismissed()
    Keys.onDownPressed: popup.step(1)
    Keys.onUpPressed: popup.step(-1)

    // The entry with keyboard focus; -1 before the first arrow key.
    property int current: -1
    function step(by) {
        var count = entries.length
        var at = current
        for (var tried = 0; tried < count; ++tried) {
            at = at < 0 ? (by > 0 ? 0 : count - 1) : (at + by + count) % count
            var entry = entries[at]
            if (entry.divider || entry.enabled === false)
                continue
            current = at
            var loader = rows.itemAt(at)
            if (loader && loader.item)
                loader.item.forceActiveFocus(Qt.TabFocusReason)
            return
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: popup.dismissed()
    }

    Item {
        id: panel
        objectName: "popup-menu"
        readonly property real naturalWidth: Math.max(112, Math.min(280, list.widest + 24),
                                                      list.drawnWidest)
        width: Math.min(naturalWidth, popup.width - 16)
        height: Math.min(list.totalHeight + 16, popup.height - 16)
        x: Math.max(8, Math.min(popup.at.x, popup.width - width - 8))
        y: Math.max(8, Math.min(popup.at.y, popup.height - height - 8))

        Shadows {
            radius: 16
            shadows: [{ color: Qt.rgba(0, 0, 0, 0.16), dx: 0, dy: 3, blur: 8, spread: 0 }]
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.colors.menuSurface
            border.color: Theme.colors.border
            border.width: 1
        }
        MouseArea { anchors.fill: parent } // clicks on the panel stay in the menu

        Column {
            id: list
            property real widest: 0
            property real drawnWidest: 0
            property real totalHeight: 0
            x: 0
            y: 8
            width: panel.width
            clip: true
            Repeater {
                id: rows
                model: popup.entries
                delegate: Loader {
                    required property var modelData
                    required property int index
                    width: list.width
                    height: modelData.height
                    sourceComponent: modelData.divider ? dividerEntry
                                   : (modelData.source || "").length > 0 ? drawnEntry : itemEntry
                }
            }
            Component.onCompleted: {
                var w = 0, h = 0, drawn = 0
                for (var i = 0; i < popup.entries.length; ++i) {
                    h += popup.entries[i].height
                    if ((popup.entries[i].source || "").length > 0)
                        drawn = Math.max(drawn, popup.entries[i].width || 0)
                    else if (!popup.entries[i].divider)
                        w = Math.max(w, measure.measure(popup.entries[i]))
                }
                widest = w
                drawnWidest = drawn
                totalHeight = h
            }
        }
        AppText {
            id: measure
            visible: false
            textStyle: Theme.typography.menuItem
            font.pixelSize: popup.compact ? 13 : 14
            function measure(entry) {
                text = entry.label
                var icon = entry.icon > 0 ? (popup.compact ? 16 + 10 : 18 + 12) : 0
                return implicitWidth + icon + 24
            }
        }
    }

    Component {
        id: dividerEntry
        Item {
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.styles.dividerColor
            }
        }
    }
    Component {
        id: drawnEntry
        // A leading entry drawn by its own QML, centred in its line; its `picked(value)` ends the
        // menu with that value.
        Item {
            id: drawn
            readonly property var entryData: parent.modelData
            readonly property int entryIndex: parent.index
            Loader {
                id: drawnLoader
                objectName: drawn.entryData.key || ""
                anchors.centerIn: parent
                Component.onCompleted: setSource(drawn.entryData.source, drawn.entryData.properties)
                onLoaded: item.picked.connect(function(value) { popup.picked(drawn.entryIndex, value) })
            }
        }
    }
    Component {
        id: itemEntry
        // A menu item of the templates: a button whose accessible role is a menu item (the role
        // of a plain button set from QML does not survive the bridge's activation).
        T.MenuItem {
            id: entry
            readonly property var entryData: parent.modelData
            readonly property color ink: entryData.destructive ? Theme.colors.danger : Theme.colors.textPrimary
            enabled: entryData.enabled !== false
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: entryData.label
            // The template's own press action emits no click: a screen reader's press picks the
            // entry as a click does, only while it is enabled; a disabled entry is heard as one.
            Accessible.onPressAction: if (entry.enabled) entry.clicked()
            AccessibleEnabledState.reported: true
            Keys.onReturnPressed: entry.clicked()
            Keys.onEnterPressed: entry.clicked()
            onClicked: popup.chosen(parent.index)
            onActiveFocusChanged: if (activeFocus) popup.current = parent.index
            background: Rectangle {
                color: Theme.colors.textPrimary
                opacity: entry.pressed ? 0.1 : (entry.hovered || entry.visualFocus) ? 0.06 : 0
            }
            contentItem: Row {
                leftPadding: 12
                rightPadding: 12
                spacing: entry.entryData.icon > 0 ? (popup.compact ? 10 : 12) : 0
                Icon {
                    visible: entry.entryData.icon > 0
                    glyph: entry.entryData.icon
                    size: popup.compact ? 16 : 18
                    color: entry.entryData.destructive ? Theme.colors.danger : Theme.colors.textSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    width: entry.width - 24 - (entry.entryData.icon > 0 ? (popup.compact ? 26 : 30) : 0)
                    text: entry.entryData.label
                    textStyle: Theme.typography.menuItem
                    font.pixelSize: popup.compact ? 13 : 14
                    font.weight: popup.compact ? 400 : 500
                    color: entry.ink
                    opacity: entry.enabled ? 1 : 0.38
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
