import QtQuick
import Quillora

// One control of each kind a person presses, each noting what it did in `log`: the kit's buttons
// on the button template (enabled and inert), a menu entry, a radio choice, a tab, a tapped row
// and a page tab of the bottom bar.
Rectangle {
    id: root
    property var log: []
    function note(what) { log = log.concat([what]) }

    width: 480
    height: 720
    color: Theme.colors.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Кнопки всех видов"

    Column {
        x: 16
        y: 16
        width: 448
        spacing: 8
        FlatButton { width: parent.width; label: "Продолжить"; onClicked: root.note("flat") }
        FlatButton {
            width: parent.width
            label: "Отправить"
            hasAction: false
            onClicked: root.note("inert flat")
        }
        Row {
            spacing: 8
            CircleButton { tooltip: "Назад"; glyph: 0xE048; onClicked: root.note("circle") }
            AppIconAction { tooltip: "Очистить поиск"; glyph: 0xE1B2; onClicked: root.note("icon") }
            TextButton { label: "Отмена"; onClicked: root.note("text") }
            ToastActionButton { label: "Повторить"; onClicked: root.note("toast") }
        }
        SelectableCard {
            width: parent.width
            title: "Личный чат"
            subtitle: "Переписка вдвоём"
            glyph: 0xE0AA
            onClicked: root.note("card")
        }
        ThemeModeChoice {
            width: parent.width
            mode: "dark"
            label: "Тёмная"
            glyph: 0xE1E3
            onClicked: root.note("radio")
        }
        WorkspaceTabStrip {
            width: parent.width
            keys: ["members", "invites"]
            labels: ["Участники", "Приглашения"]
            current: "members"
            onSelected: (key) => root.note("tab " + key)
        }
        GazeboAudioDeviceSection {
            width: parent.width
            glyph: 0xE118
            title: "Микрофон"
            devices: [{ id: "usb", label: "USB-микрофон", selected: false }]
            selectable: true
            onChosen: (id) => root.note("device " + id)
        }
        GlassTab { glyph: 0xE116; label: "Чаты"; onTapped: root.note("page tab") }
        Item {
            width: parent.width
            height: 120
            PopupMenu {
                entries: [{ label: "Ответить", icon: 0, height: 40 },
                          { label: "Удалить", icon: 0, height: 40, enabled: false }]
                onChosen: (index) => root.note("menu " + index)
            }
        }
    }
}
