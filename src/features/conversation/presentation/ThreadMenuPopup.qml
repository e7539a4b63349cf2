import QtQuick
import QtQuick.Templates as T
import Quillora

// A thread menu: rows at least 38 px high (16 px icons, 12 px side padding) in the menu surface
// with 16 px corners and 6 px above and below; dividers; a submenu row (with its arrow) opens
// its entries to the side. `entries` are the maps of ThreadMenuEntry. The arrows move between
// the enabled rows, Enter chooses, Right opens a submenu, Left or Escape closes it; Escape
// closes the menu and goes no further. A tap outside closes it.
T.Popup {
    id: threadMenu
    property var entries: []
    property real minimumWidth: 260
    signal chosen(string choice)

    padding: 0
    topPadding: 6
    bottomPadding: 6
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    implicitWidth: Math.max(minimumWidth, column.implicitWidth)
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    background: Rectangle {
        radius: 16
        color: Theme.colors.menuSurface
        border.width: 1
        border.color: Theme.colors.border
    }
    onOpened: Qt.callLater(() => threadMenu.step(1))
    // In a submenu Left goes back to its row.
    property bool closesOnLeft: minimumWidth < 260
    onClosed: current = -1

    property int current: -1
    function step(by) {
        const count = entries.length
        let at = current
        for (let tried = 0; tried < count; ++tried) {
            at = at < 0 ? (by > 0 ? 0 : count - 1) : (at + by + count) % count
            const entry = entries[at]
            if (entry.kind === "divider" || entry.enabled === false)
                continue
            current = at
            const row = rows.itemAt(at)
            if (row && row.item)
                row.item.forceActiveFocus(Qt.TabFocusReason)
            return
        }
    }

    contentItem: FocusScope {
        Accessible.role: Accessible.PopupMenu
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        Keys.onDownPressed: threadMenu.step(1)
        Keys.onUpPressed: threadMenu.step(-1)
        Keys.onLeftPressed: if (threadMenu.closesOnLeft) threadMenu.close()
        Column {
            id: column
            width: threadMenu.width
            Repeater {
                id: rows
                model: threadMenu.entries
                delegate: Loader {
                    id: slot
                    required property var modelData
                    required property int index
                    width: column.width
                    sourceComponent: modelData.kind === "divider" ? divider : row
                }
            }
        }
    }

    Component {
        id: divider
        Item {
            implicitHeight: 9
            Rectangle {
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: Theme.styles.dividerColor
            }
        }
    }
    Component {
        id: row
        // A menu item of the templates: its accessible role is a menu item (a role set from QML
        // on a plain button does not survive, and a checkable one reads as a check box). Its
        // own `menu` property hides any outer id of that name.
        T.MenuItem {
            id: item
            readonly property var entry: parent ? parent.modelData : ({})
            readonly property bool submenu: entry.kind === "submenu"
            objectName: entry.key || ""
            implicitHeight: 38
            width: parent ? parent.width : 0
            enabled: entry.enabled !== false
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            checkable: !submenu && entry.checked !== undefined
            checked: entry.checked === true
            Accessible.role: Accessible.MenuItem
            Accessible.checkable: !submenu
            Accessible.name: entry.label || ""
            Accessible.checked: entry.checked === true
            Accessible.onPressAction: activate()
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            Keys.onRightPressed: if (submenu) openSubmenu()
            onHoveredChanged: if (hovered && submenu) openSubmenu()
            onClicked: activate()
            function activate() {
                if (submenu) {
                    openSubmenu()
                    return
                }
                if (!enabled)
                    return
                const choice = entry.choice
                threadMenu.close()
                threadMenu.chosen(choice)
            }
            function openSubmenu() {
                if (sub && !sub.opened)
                    sub.open()
            }
            background: Rectangle {
                color: item.hovered || item.activeFocus || (item.submenu && item.sub !== null && item.sub.opened)
                       ? Theme.listState.hover : "transparent"
            }
            contentItem: Row {
                leftPadding: 12
                rightPadding: 12
                spacing: 10
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    glyph: item.entry.icon || 0
                    size: 16
                    color: item.entry.danger ? Theme.colors.danger : Theme.colors.textSecondary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: item.width - 12 * 2 - 16 * 2 - 10 * 2
                    text: item.entry.label || ""
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    color: item.entry.danger ? Theme.colors.danger
                           : item.enabled ? Theme.colors.textPrimary : Theme.colors.textTertiary
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    glyph: item.submenu ? 0xE06F : (item.entry.checked ? 0xE06C : 0)
                    size: 16
                    color: Theme.colors.accent
                }
            }
            // The submenu: the same menu, loaded by name (a type may not hold itself).
            Loader {
                id: subLoader
                active: item.submenu
                Component.onCompleted: if (item.submenu) setSource("ThreadMenuPopup.qml", {
                    x: item.width - 4, y: -6, minimumWidth: 220, entries: item.entry.entries })
                Connections {
                    target: subLoader.item
                    function onChosen(choice) { threadMenu.close(); threadMenu.chosen(choice) }
                    function onClosed() { if (threadMenu.opened) item.forceActiveFocus() }
                }
            }
            readonly property var sub: subLoader.item
        }
    }
}
