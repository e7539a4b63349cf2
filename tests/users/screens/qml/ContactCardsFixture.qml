import QtQuick
import Quillora

// The contact card's forms: full, hovered, selected, busy, compact, and compact selected with a
// trailing check box. `anna` and `boris` are UserRow values.
Rectangle {
    id: root
    property var anna: null
    property var boris: null
    color: Theme.colors.background

    Component {
        id: checkBox
        Rectangle {
            width: 20
            height: 20
            radius: 6
            color: Theme.colors.accent
            Icon { anchors.centerIn: parent; glyph: 0xE06C; size: 14; color: Theme.colors.onAccent }
        }
    }

    Column {
        x: 24
        y: 24
        width: 400
        spacing: 0
        Repeater {
            model: [
                { key: "full", caption: "Полная", hovered: false },
                { key: "hovered", caption: "Под указателем", hovered: true },
                { key: "selected", caption: "Выбрана", selected: true },
                { key: "busy", caption: "Открывается чат", busy: true },
                { key: "compact", caption: "Компактная", compact: true },
                { key: "compact-selected", caption: "Компактная, выбрана", compact: true, selected: true, check: true }
            ]
            Row {
                required property var modelData
                required property int index
                spacing: 16
                AppText {
                    width: 150
                    text: modelData.caption
                    textStyle: Theme.typography.secondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item {
                    objectName: "slot-" + modelData.key
                    width: 380
                    height: card.height
                    WorkspaceContactCard {
                        id: card
                        width: parent.width
                        user: index % 2 === 0 ? root.anna : root.boris
                        hasTap: true
                        hasAvatarTap: !modelData.compact
                        busy: modelData.busy === true
                        selected: modelData.selected === true
                        compact: modelData.compact === true
                        trailing: modelData.check ? checkBox : null
                    }
                }
            }
        }
    }
}
