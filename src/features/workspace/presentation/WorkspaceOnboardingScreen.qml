import QtQuick
import Quillora

// The gate of an account without a usable workspace, laid out from the router's
// WorkspaceOnboarding (`gate`): the account menu at the top right ("Меню аккаунта", one entry
// "Выйти" in the danger colour), then centred at most 420 wide a large icon, "Нет рабочего
// пространства", the subtitle, one row per workspace pending deletion (title, the time left in
// the danger colour, "Восстановить" or a spinner), the "или" divider and "Создать
// пространство".
Rectangle {
    id: screen
    property string title: ""
    property var gate: null
    property var ownGate: null
    readonly property var model: gate ? gate : ownGate

    objectName: "workspace-onboarding"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720
    Component.onCompleted: {
        if (!gate)
            ownGate = App.newOnboarding(screen)
        create.forceActiveFocus()
    }
    onActiveFocusChanged: if (activeFocus) create.forceActiveFocus()

    CircleButton {
        id: menuButton
        objectName: "onboarding-account-menu"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        size: 40
        glyph: 0xE0B7
        tooltip: "Меню аккаунта"
        KeyNavigation.tab: create
        onClicked: {
            const corner = menuButton.mapToItem(null, menuButton.width, menuButton.height)
            screen.model.openAccountMenu(corner.x, corner.y)
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 160)
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: Math.min(420, flick.width - 32)
            x: Math.round((flick.width - width) / 2)
            y: Math.max(80, Math.round((flick.height - implicitHeight) / 2))
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 20
                color: Theme.colors.accentSoft
                Icon { anchors.centerIn: parent; glyph: 0xE290; size: 34; color: Theme.colors.accent }
            }
            AppText {
                objectName: "onboarding-title"
                width: parent.width
                text: "Нет рабочего пространства"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 24
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppText {
                width: parent.width
                text: screen.model ? screen.model.subtitle : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: Theme.colors.textTertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: screen.model ? screen.model.rows : []
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    objectName: "onboarding-restore-" + modelData.workspaceId
                    width: column.width
                    height: 64
                    radius: 14
                    color: Theme.colors.cardSurface
                    Column {
                        x: 16
                        width: parent.width - x - trailing.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        AppText {
                            width: parent.width
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.colors.textPrimary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppText {
                            width: parent.width
                            text: row.modelData.remaining
                            font.pixelSize: 13
                            color: Theme.colors.danger
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Item {
                        id: trailing
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: restore.visible ? restore.width : 32
                        height: 48
                        ProgressSpinner {
                            anchors.centerIn: parent
                            visible: row.modelData.restoring
                        }
                        TextButton {
                            id: restore
                            visible: !row.modelData.restoring
                            anchors.verticalCenter: parent.verticalCenter
                            label: "Восстановить"
                            Accessible.name: "Восстановить " + row.modelData.title
                            onClicked: screen.model.restore(row.modelData.workspaceId)
                        }
                    }
                }
            }
            FadingLabelDivider { width: parent.width }
            FlatButton {
                id: create
                objectName: "onboarding-create-workspace"
                width: parent.width
                label: "Создать пространство"
                KeyNavigation.tab: menuButton
                onClicked: screen.model.create()
            }
        }
    }
}
