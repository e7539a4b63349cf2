import QtQuick
import Quillora

// The "Ветки" tab of a group's information screen: the waiting ring, the failure with
// "Попробовать снова", or the list of the group's active threads with "Показать ещё" and, on
// demand, the archived ones. Pulling the list down past its top, or F5, reads the active threads
// again. A thread opens through `openThread`.
FocusScope {
    id: tab
    property QtObject store: null
    property real topInset: 0
    property QtObject model: null
    property bool started: false
    signal openThread(string threadId)

    objectName: "group-threads-tab"
    Accessible.role: Accessible.Pane
    Accessible.name: "Ветки"

    Component.onCompleted: {
        if (store && !model)
            model = App.newGroupThreadsTab(store, tab)
        Qt.callLater(tab.startWhenShown)
    }
    Component.onDestruction: if (model) model.dispose()
    onVisibleChanged: Qt.callLater(tab.startWhenShown)
    function startWhenShown() {
        if (started || !model || !visible)
            return
        started = true
        model.shown()
    }
    Connections {
        target: tab.model
        function onOpenThread(threadId) { tab.openThread(threadId) }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5 && tab.model) {
            tab.model.refresh()
            event.accepted = true
        }
    }

    readonly property string body: model ? model.body : "loading"

    ProgressSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
        y: tab.topInset + Math.max(0, (tab.height - tab.topInset - height) / 2)
        visible: tab.body === "loading"
    }
    ChatAttachmentMessage {
        objectName: "group-threads-error"
        anchors.horizontalCenter: parent.horizontalCenter
        y: tab.topInset + Math.max(0, (tab.height - tab.topInset - height) / 2)
        visible: tab.body === "error"
        glyph: 0xE193 // triangle-alert
        title: "Не удалось загрузить ветки"
        text: tab.model ? tab.model.errorDetail : ""
        buttonLabel: "Попробовать снова"
        onButtonClicked: tab.model.refresh()
    }
    AppScrollbar {
        anchors.fill: parent
        topPadding: tab.topInset
        visible: tab.body === "list"
        ListView {
            id: list
            objectName: "group-threads-list"
            anchors.fill: parent
            focus: true
            activeFocusOnTab: true
            model: tab.model ? tab.model.rows : null
            reuseItems: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.DragOverBounds
            header: Item { width: 1; height: tab.topInset + 8 }
            footer: Item { width: 1; height: 16 }
            Accessible.role: Accessible.List
            Accessible.name: "Ветки"
            delegate: GroupThreadRow {
                width: list.width
                tabModel: tab.model
            }
            // A downward overscroll of more than 64 px refreshes.
            onDragEnded: if (contentY - originY < -64 && tab.model) tab.model.refresh()
            Keys.onReturnPressed: if (currentItem) currentItem.activate()
            Keys.onEnterPressed: if (currentItem) currentItem.activate()
            Keys.onSpacePressed: if (currentItem) currentItem.activate()
        }
    }
}
