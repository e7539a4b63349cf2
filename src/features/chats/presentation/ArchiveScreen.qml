import QtQuick
import Quillora

// The archive ("Архив"): the workspace's archived chats, read again every time the screen
// opens and paged within 200 px of the end; the waiting ring while empty, the failure with
// "Повторить", "В архиве пока пусто", or the rows. "Вернуть" (or Enter on a row) returns a chat
// from the archive. The close button ("Закрыть") and Escape leave.
Rectangle {
    id: screen
    property var home: null
    property QtObject model: null
    signal closed()

    objectName: "archive-screen"
    color: Theme.colors.background
    implicitWidth: 720
    implicitHeight: 720
    Accessible.role: Accessible.Pane
    Accessible.name: "Архив"

    Component.onCompleted: {
        if (!model)
            model = App.newArchive(home, screen)
        Qt.callLater(screen.start)
    }
    Component.onDestruction: if (model) model.dispose()
    function start() {
        if (model)
            model.shown()
        list.forceActiveFocus()
    }
    Connections {
        target: screen.model
        function onClosed() { screen.closed() }
    }
    Keys.onEscapePressed: if (model) model.close()
    readonly property string body: model ? model.body : "loading"

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Архив"
            alignLeading: true
            leading: closeButton
        }
        body: Item {
            ProgressSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 58 + 32
                visible: screen.body === "loading"
            }
            Column {
                objectName: "archive-notice"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 58 + 48
                width: Math.min(parent.width - 32, 360)
                spacing: 8
                visible: screen.body === "failed" || screen.body === "empty"
                AppText {
                    width: parent.width
                    text: screen.model ? screen.model.noticeText : ""
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.secondary
                    color: Theme.colors.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TextButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: screen.body === "failed"
                    label: "Повторить"
                    onClicked: screen.model.retry()
                }
            }
            AppScrollbar {
                anchors.fill: parent
                topPadding: 58
                visible: screen.body === "rows"
                ListView {
                    id: list
                    objectName: "archive-list"
                    anchors.fill: parent
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: screen.model ? screen.model.rows : null
                    header: Item { width: 1; height: 58 + 4 }
                    footer: Item { width: 1; height: 8 }
                    Accessible.role: Accessible.List
                    Accessible.name: "Архив"
                    delegate: ArchivedChatRow {
                        width: list.width
                        archive: screen.model
                    }
                    onContentYChanged: screen.report()
                    onContentHeightChanged: screen.report()
                    Keys.onReturnPressed: if (currentItem) currentItem.giveBack()
                    Keys.onEnterPressed: if (currentItem) currentItem.giveBack()
                    Keys.onSpacePressed: if (currentItem) currentItem.giveBack()
                }
            }
        }
    }
    function report() {
        if (model && list.visible)
            model.scrolled(list.contentY - list.originY, Math.max(0, list.contentHeight - list.height))
    }
    Component {
        id: closeButton
        AppIconAction {
            objectName: "archive-close"
            glyph: 0xE1B2 // x
            iconSize: 17
            tooltip: "Закрыть"
            onClicked: screen.model.close()
        }
    }
}
