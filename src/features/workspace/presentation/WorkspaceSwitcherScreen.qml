import QtQuick
import QtQuick.Templates as T
import Quillora

// Every workspace of the person, laid out from its WorkspaceSwitcherModel: the navigation bar
// "Пространство" (the count from two on, a back button), one row per membership (the initial
// tile, the title, the role or the deletion countdown, a spinner while busy, "Восстановить",
// the delete button, the current mark), the create row and the note. Centred, at most 720
// wide. A row switches on a tap or Enter when that is offered; Escape goes back.
Rectangle {
    id: screen
    // Given by the screen's owner; a page pushed on its own asks the App for one it owns.
    property var model: null
    // Opened with the delete dialog of this workspace (a demo's place).
    property string askDeleteFor: ""
    // Opened with the creation page pushed over it (a demo's place).
    property bool startCreating: false
    signal closeRequested()
    Component.onCompleted: {
        if (!model)
            model = App.newWorkspaceSwitcher(screen)
        if (model && askDeleteFor !== "")
            model.remove(askDeleteFor)
        else if (model && startCreating)
            model.create()
    }

    objectName: "workspace-switcher"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720
    Keys.onEscapePressed: screen.model.back()

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Пространство"
            subtitle: screen.model ? screen.model.subtitle : ""
            alignLeading: true
            leading: backButton
        }
        body: AppScrollbar {
            topPadding: 58
            Flickable {
                id: flick
                objectName: "workspace-switcher-list"
                anchors.fill: parent
                contentWidth: width
                contentHeight: column.height + 58 + 16 + 32
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: column
                    width: Math.min(720, flick.width - 32)
                    x: Math.round((flick.width - width) / 2)
                    y: 58 + 16
                    spacing: 8

                    Repeater {
                        model: screen.model ? screen.model.rows : []
                        // An item delegate: a list item to screen readers (a plain button
                        // template's role would be reset to a button when they start).
                        delegate: T.ItemDelegate {
                            id: row
                            required property var modelData
                            readonly property var w: modelData
                            objectName: "workspace-choice-" + w.workspaceId
                            width: column.width
                            height: 68
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            enabled: true
                            Accessible.role: Accessible.ListItem
                            Accessible.name: w.title + ", " + w.subtitle + (w.current ? ", текущее" : "")
                            Accessible.onPressAction: if (w.canSwitch) screen.model.choose(w.workspaceId)
                            onClicked: if (w.canSwitch) screen.model.choose(w.workspaceId)
                            Keys.onReturnPressed: if (w.canSwitch) screen.model.choose(w.workspaceId)
                            Keys.onEnterPressed: if (w.canSwitch) screen.model.choose(w.workspaceId)
                            background: Rectangle {
                                radius: 14
                                color: row.w.canSwitch && (row.hovered || row.pressed) ? Theme.listState.hover : Theme.colors.cardSurface
                                border.width: row.visualFocus ? 2 : 0
                                border.color: Theme.colors.accent
                            }
                            contentItem: Item {
                                Rectangle {
                                    id: tile
                                    x: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 44
                                    height: 44
                                    radius: 12
                                    color: row.w.current ? Theme.colors.accent : Theme.colors.mutedSurface
                                    AppText {
                                        anchors.centerIn: parent
                                        text: row.w.initial
                                        textFormat: Text.PlainText
                                        font.pixelSize: 18
                                        font.weight: Font.DemiBold
                                        color: row.w.current ? Theme.colors.onAccent : Theme.colors.textSecondary
                                    }
                                }
                                Column {
                                    x: tile.x + tile.width + 12
                                    width: trailing.x - x - 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 2
                                    AppText {
                                        width: parent.width
                                        text: row.w.title
                                        textFormat: Text.PlainText
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        color: Theme.colors.textPrimary
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    AppText {
                                        objectName: row.w.going ? "workspace-going-label" : "workspace-role"
                                        width: parent.width
                                        text: row.w.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: 13
                                        color: row.w.going ? Theme.colors.danger : Theme.colors.textTertiary
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                Row {
                                    id: trailing
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 4
                                    ProgressSpinner {
                                        visible: row.w.busy
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    TextButton {
                                        objectName: "workspace-restore-" + row.w.workspaceId
                                        visible: !row.w.busy && row.w.canRestore
                                        anchors.verticalCenter: parent.verticalCenter
                                        label: "Восстановить"
                                        onClicked: screen.model.restore(row.w.workspaceId)
                                    }
                                    CircleButton {
                                        objectName: "workspace-delete-" + row.w.workspaceId
                                        visible: !row.w.busy && row.w.canDelete
                                        anchors.verticalCenter: parent.verticalCenter
                                        size: 36
                                        glyph: 0xE18E
                                        iconSize: 18
                                        tooltip: "Удалить пространство"
                                        iconColor: Theme.colors.danger
                                        onClicked: screen.model.remove(row.w.workspaceId)
                                    }
                                    Icon {
                                        objectName: "workspace-choice-active"
                                        visible: !row.w.busy && row.w.current
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: 0xE226
                                        size: 20
                                        color: Theme.colors.accent
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: "Текущее пространство"
                                    }
                                }
                            }
                        }
                    }
                    WorkspaceActionRow {
                        objectName: "workspace-create-entry"
                        width: column.width
                        glyph: 0xE13D
                        label: "Создать пространство"
                        hasAction: screen.model ? screen.model.createEnabled : false
                        onClicked: screen.model.create()
                    }
                    AppText {
                        objectName: "workspace-switcher-note"
                        width: column.width
                        topPadding: 8
                        text: screen.model ? screen.model.note : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.colors.textTertiary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "workspace-switcher-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: screen.model.back()
        }
    }
}
