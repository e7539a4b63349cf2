import QtQuick
import Quillora

// "Оформление": the navigation bar (a back button only outside a detail pane) and the three
// appearance choices (dark, light, system) over the window's theme controller. The choices are
// one radio group: the arrow keys move between them and choose.
Rectangle {
    id: page
    // The compact layout's way back; none inside the detail pane.
    property bool backButton: false
    signal back()

    objectName: "appearance-page"
    color: Theme.colors.settingsBackground
    implicitWidth: 480
    implicitHeight: 800
    Keys.onEscapePressed: if (page.backButton) page.back()

    readonly property string current: Theme.controller ? Theme.controller.modeName : "system"
    readonly property var modes: [
        { mode: "dark", label: "Тёмная", glyph: 0xE11E },
        { mode: "light", label: "Светлая", glyph: 0xE178 },
        { mode: "system", label: "Системная", glyph: 0xE11D }
    ]
    function choose(mode) {
        if (Theme.controller && mode !== current)
            Theme.controller.selectByName(mode)
    }
    // An arrow key: the next (or previous) choice, chosen and focused, round the group.
    function step(from, by) {
        const next = (from + by + modes.length) % modes.length
        choose(modes[next].mode)
        for (let i = 0; i < choices.children.length; ++i) {
            if (choices.children[i].mode === modes[next].mode)
                choices.children[i].forceActiveFocus()
        }
    }

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Оформление"
            alignLeading: true
            backdropColor: Theme.colors.settingsBackground
            leading: page.backButton ? backComponent : null
        }
        body: AppScrollbar {
            topPadding: 58
            Flickable {
                id: flick
                anchors.fill: parent
                contentWidth: width
                contentHeight: choices.height + 58 + 16 + 32
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: choices
                    width: Math.min(flick.width - 32, 720)
                    x: Math.round((flick.width - width) / 2)
                    y: 58 + 16
                    spacing: 8
                    Accessible.role: Accessible.List
                    Accessible.name: "Тема оформления"
                    Repeater {
                        model: page.modes
                        delegate: ThemeModeChoice {
                            required property var modelData
                            required property int index
                            width: choices.width
                            mode: modelData.mode
                            label: modelData.label
                            glyph: modelData.glyph
                            selected: page.current === modelData.mode
                            onClicked: page.choose(modelData.mode)
                            Keys.onDownPressed: page.step(index, 1)
                            Keys.onRightPressed: page.step(index, 1)
                            Keys.onUpPressed: page.step(index, -1)
                            Keys.onLeftPressed: page.step(index, -1)
                        }
                    }
                }
            }
        }
    }
    Component {
        id: backComponent
        CircleButton {
            tooltip: "Назад"
            glyph: 0xE048
            size: 40
            onClicked: page.back()
        }
    }
}
