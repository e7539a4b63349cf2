import QtQuick
import Quillora

// The wide layout's detail pane of the settings section: the chosen section's screen, or the
// empty state "Выберите раздел". A screen that closes itself (a password changed) asks its
// owner through `closeRequested`.
Item {
    id: root
    property string section: ""
    signal closeRequested()

    objectName: "settings-detail"

    SettingsSectionContent {
        anchors.fill: parent
        visible: root.section.length > 0
        section: root.section
        onCloseRequested: root.closeRequested()
    }
    Rectangle {
        objectName: "settings-detail-empty"
        anchors.fill: parent
        visible: root.section.length === 0
        color: Theme.colors.background
        Column {
            anchors.centerIn: parent
            spacing: 16
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 20
                color: Theme.colors.accentSoft
                Icon {
                    anchors.centerIn: parent
                    glyph: 0xE154 // settings
                    size: 32
                    color: Theme.colors.accentText
                }
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Выберите раздел"
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
