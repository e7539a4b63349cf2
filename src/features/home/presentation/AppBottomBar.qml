import QtQuick
import Quillora

// The compact layout's floating tab bar, laid across the bottom of the page: four GlassTabs of
// equal width (chats, threads, calls, settings; never bots, no badges) over a SlidingSelection,
// together on a glass surface 60 high with rounded corners, 12 px inside the page's edges.
// Behind it, from 120 px above its top down to the page's bottom, a fade from the page
// background (transparent) to the same colour at 70 % that takes no pointer input
// ("bottom-bar-content-fade"), so list content scrolling under the bar fades out. The bar keeps
// no state.
//
//     AppBottomBar { anchors.bottom: parent.bottom; width: parent.width
//                    section: home.section; onSectionSelected: (name) => home.selectSection(name) }
Item {
    id: bar
    property string section: "chats"
    property Item backdrop: null
    readonly property var entries: HomeRules.bottomBarEntries()
    readonly property int selectedIndex: HomeRules.bottomBarIndexOf(section)
    readonly property real margin: 12
    signal sectionSelected(string section)

    objectName: "app-bottom-bar"
    implicitHeight: 60 + margin

    Rectangle {
        objectName: "bottom-bar-content-fade"
        enabled: false
        width: bar.width
        y: surface.y - 120
        height: bar.height - y
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(Theme.colors.background.r, Theme.colors.background.g,
                               Theme.colors.background.b, 0)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(Theme.colors.background.r, Theme.colors.background.g,
                               Theme.colors.background.b, 0.7)
            }
        }
    }

    GlassSurface {
        id: surface
        objectName: "bottom-bar-surface"
        x: bar.margin
        y: 0
        width: bar.width - 2 * bar.margin
        height: 60
        radius: 22
        backdrop: bar.backdrop

        SlidingSelection {
            width: surface.width
            height: surface.height
            count: bar.entries.length
            index: bar.selectedIndex
        }
        Row {
            width: surface.width
            height: surface.height
            Repeater {
                model: bar.entries
                delegate: GlassTab {
                    required property var modelData
                    width: surface.width / bar.entries.length
                    height: surface.height
                    glyph: modelData.glyph
                    label: modelData.label
                    selected: bar.section === modelData.section
                    onTapped: bar.sectionSelected(modelData.section)
                }
            }
        }
    }
}
