import QtQuick
import Quillora

// A thread's follow control in its header: the pill "Подписаться" ("thread-follow", named
// "Подписаться на ветку") while the person does not follow the thread, drawn at 60 % over 120 ms
// while the follow runs; once following, the bell pill ("thread-bell": the bell, or the crossed
// bell for "none", and the short level) whose menu, 6 px under it and at least 220 px wide,
// changes the level.
Item {
    id: root
    property ThreadFollowModel model: null
    readonly property bool joined: model !== null && model.joined

    implicitWidth: joined ? bell.implicitWidth : follow.implicitWidth
    implicitHeight: 32

    component Pill: AppButton {
        id: pill
        property int glyph: 0
        implicitWidth: content.implicitWidth + 24
        implicitHeight: 32
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: 16
            color: pill.hovered ? Theme.colors.accentSoft : Theme.glass.fill
            border.width: 1
            border.color: Theme.colors.accentBorder
            FocusRing { shown: pill.activeFocus; controlRadius: 16 }
        }
        contentItem: Item {
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    objectName: pill.objectName + "-icon"
                    visible: pill.glyph !== 0
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: pill.glyph
                    size: 14
                    color: Theme.colors.accent
                }
                AppText {
                    objectName: pill.objectName + "-label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.colors.accentText
                }
            }
        }
    }

    Pill {
        id: follow
        objectName: "thread-follow"
        visible: !root.joined
        anchors.verticalCenter: parent.verticalCenter
        text: "Подписаться"
        Accessible.name: "Подписаться на ветку"
        enabled: root.model !== null && !root.model.busy
        opacity: enabled ? 1 : 0.6
        Behavior on opacity { NumberAnimation { duration: 120 } }
        onClicked: root.model.choose("join")
    }
    Pill {
        id: bell
        objectName: "thread-bell"
        visible: root.joined
        anchors.verticalCenter: parent.verticalCenter
        text: root.model ? root.model.bellLabel : ""
        glyph: root.model && root.model.level === "none" ? 0xE05A : 0xE059
        Accessible.name: "Уведомления ветки: " + text
        enabled: root.model !== null && !root.model.busy
        onClicked: menu.opened ? menu.close() : menu.open()
        AppTooltip {
            message: "Уведомления ветки"
            shown: bell.hovered && !menu.opened
        }
        ThreadMenuPopup {
            id: menu
            objectName: "thread-bell-menu"
            y: bell.height + 6
            x: bell.width - width
            minimumWidth: 220
            entries: root.model ? root.model.bellEntries : []
            onChosen: (choice) => root.model.choose(choice)
            onClosed: bell.forceActiveFocus()
        }
    }
}
