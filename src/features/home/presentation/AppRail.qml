import QtQuick
import Quillora

// The wide layout's navigation rail: a column 58 wide on the rail colour (insetSurface) with a
// divider along its right edge; at the top the 32 x 32 logo tile, below it one RailButton per
// section of the table (bots only when `showBots`), and at the foot the 40 x 40 settings button.
// The rail keeps no state: the home passes the section and the counters and answers
// `sectionSelected` / `settingsSelected`.
//
//     AppRail { section: home.section; showBots: home.showBots; chatsUnread: home.chatsUnread
//               onSectionSelected: (name) => home.selectSection(name) }
Rectangle {
    id: rail
    property string section: "chats"
    property bool showBots: false
    property int chatsUnread: 0
    property int chatsMentions: 0
    property int threadsUnread: 0
    property int threadsMentions: 0
    signal sectionSelected(string section)
    signal settingsSelected()

    objectName: "app-rail"
    implicitWidth: HomeRules.railWidth
    width: HomeRules.railWidth
    color: Theme.colors.insetSurface

    Rectangle {
        objectName: "app-rail-divider"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.colors.border
    }

    Rectangle {
        id: logo
        objectName: "app-rail-logo"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        width: 32
        height: 32
        radius: 9
        color: Theme.colors.accent
        Accessible.ignored: true
        AppText {
            anchors.centerIn: parent
            text: "Q"
            color: Theme.colors.onAccent
            font.pixelSize: 16
            font.weight: Font.Bold
        }
    }

    Column {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: logo.bottom
        anchors.topMargin: 18
        spacing: 10

        Repeater {
            model: HomeRules.railEntries(rail.showBots)
            delegate: RailButton {
                required property var modelData
                readonly property var badge: HomeRules.railBadge(modelData.section,
                    rail.chatsUnread, rail.chatsMentions, rail.threadsUnread, rail.threadsMentions)
                glyph: modelData.glyph
                label: modelData.label
                selected: rail.section === modelData.section
                unread: badge.count
                highlighted: badge.highlighted
                onTapped: rail.sectionSelected(modelData.section)
            }
        }
    }

    AppIconAction {
        id: settings
        objectName: "app-rail-settings"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        glyph: HomeRules.settingsEntry.glyph
        iconSize: 20
        iconColor: Theme.colors.textTertiary
        tooltip: HomeRules.settingsEntry.label
        onClicked: rail.settingsSelected()
    }
}
