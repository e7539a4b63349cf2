import QtQuick
import Quillora

// The recordings of one gazebo as a page: the navigation bar ("Записи беседки" over the list,
// "Запись" over a session) with its back button, and 16 px below and around it either the list
// of sessions or the chosen session with its two tabs, "Транскрипция" (status lines and the
// player) and "Итоги" (the summary). A system back (Esc, the mouse's back button) returns to the
// list while a session chosen from it is shown; otherwise it takes the page off.
Rectangle {
    id: page
    property RecordingHistoryModel model: null

    objectName: "gazebo-recording-history-page"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720
    Accessible.role: Accessible.Pane
    Accessible.name: model ? model.title : ""

    // Asked by the page stack before Esc or the mouse's back button take the page off.
    function holdPop() {
        return page.model !== null && page.model.holdPop()
    }

    AppNavBarLayer {
        id: layer
        anchors.fill: parent
        bar: AppNavBar {
            objectName: "gazebo-recording-history-nav-bar"
            title: page.model ? page.model.title : ""
            alignLeading: true
            leading: backButton
        }
        body: Item {
            Item {
                id: content
                anchors.fill: parent
                anchors.margins: 16
                anchors.topMargin: layer.bar.extent + 16

                Loader {
                    anchors.fill: parent
                    active: page.model !== null && !page.model.sessionMode
                    sourceComponent: historyList
                }
                Loader {
                    anchors.fill: parent
                    active: page.model !== null && page.model.sessionMode
                    sourceComponent: sessionView
                }
            }
        }
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "gazebo-recording-history-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: if (page.model) page.model.back()
        }
    }

    Component {
        id: historyList
        Item {
            readonly property string listState: page.model ? page.model.listState : "loading"
            ProgressSpinner {
                anchors.centerIn: parent
                visible: parent.listState === "loading"
                width: 28
                height: 28
                color: Theme.colors.accent
            }
            RecordingFailure {
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: parent.listState === "failed"
                message: page.model ? page.model.listErrorText : ""
                key: "gazebo-recording-history-retry"
                onRetry: page.model.reload()
            }
            AppText {
                anchors.centerIn: parent
                visible: parent.listState === "empty"
                text: "Записей пока нет"
                color: Theme.colors.textSecondary
            }
            AppScrollbar {
                anchors.fill: parent
                visible: parent.listState === "list"
                ListView {
                    id: sessions
                    objectName: "gazebo-recording-history-list"
                    anchors.fill: parent
                    clip: true
                    reuseItems: true
                    boundsBehavior: Flickable.DragOverBounds
                    model: page.model ? page.model.rows : null
                    Accessible.role: Accessible.List
                    Accessible.name: "Записи беседки"
                    onContentYChanged: if (page.model && moving)
                        page.model.scrolled(originY + contentHeight - contentY - height)
                    // Pulled down past the top: the first page again.
                    onDragEnded: if (contentY < originY - 64) page.model.reload()
                    delegate: Column {
                        id: entry
                        required property int index
                        required property string sessionId
                        required property string title
                        required property string subtitle
                        width: sessions.width
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.colors.border
                            visible: entry.index > 0
                        }
                        RecordingSessionRow {
                            objectName: "recording-session-" + entry.sessionId
                            width: parent.width
                            title: entry.title
                            subtitle: entry.subtitle
                            onActivated: page.model.select(entry.index)
                        }
                    }
                    footer: Item {
                        width: sessions.width
                        readonly property string kind: page.model ? page.model.listFooter : "none"
                        height: kind === "none" ? 0 : footerContent.height + 24
                        ProgressSpinner {
                            anchors.centerIn: parent
                            visible: parent.kind === "spinner"
                            width: 22
                            height: 22
                            color: Theme.colors.accent
                        }
                        RecordingFailure {
                            id: footerContent
                            y: 12
                            width: parent.width
                            visible: parent.kind === "failure"
                            message: page.model ? page.model.listErrorText : ""
                            key: "gazebo-recording-history-more-retry"
                            onRetry: page.model.loadMore()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: sessionView
        Item {
            Rectangle {
                id: segments
                width: Math.min(360, parent.width)
                height: 40
                radius: 20
                color: Theme.colors.mutedSurface
                // The two segments by index, so the arrow keys move the focus with the choice.
                property var tabs: []
                Accessible.role: Accessible.PageTabList
                Row {
                    anchors.fill: parent
                    anchors.margins: 4
                    Repeater {
                        model: [{ summary: false, label: "Транскрипция", key: "gazebo-recording-tab-transcript" },
                                { summary: true, label: "Итоги", key: "gazebo-recording-tab-summary" }]
                        delegate: Rectangle {
                            id: segment
                            required property var modelData
                            required property int index
                            readonly property bool selected: page.model !== null
                                                             && page.model.showSummary === modelData.summary
                            objectName: modelData.key
                            width: (segments.width - 8) / 2
                            height: 32
                            radius: 16
                            color: selected ? Theme.colors.menuSurface : "transparent"
                            activeFocusOnTab: true
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData.label
                            Accessible.selected: selected
                            Accessible.onPressAction: page.model.showSummary = modelData.summary
                            Component.onCompleted: segments.tabs[index] = segment
                            function choose(summary) {
                                page.model.showSummary = summary
                                const other = segments.tabs[summary ? 1 : 0]
                                if (other) other.forceActiveFocus()
                            }
                            Keys.onLeftPressed: choose(false)
                            Keys.onRightPressed: choose(true)
                            Keys.onReturnPressed: page.model.showSummary = modelData.summary
                            Keys.onEnterPressed: page.model.showSummary = modelData.summary
                            Keys.onSpacePressed: page.model.showSummary = modelData.summary
                            FocusRing { shown: segment.activeFocus; controlRadius: 16 }
                            TapHandler { onTapped: page.model.showSummary = segment.modelData.summary }
                            AppText {
                                anchors.centerIn: parent
                                text: segment.modelData.label
                                font.weight: segment.selected ? Font.DemiBold : Font.Normal
                                color: Theme.colors.textPrimary
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
            Item {
                anchors.top: segments.bottom
                anchors.topMargin: 12
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                Loader {
                    anchors.fill: parent
                    active: page.model !== null && page.model.showSummary && page.model.summary !== null
                    sourceComponent: RecordingSummaryPanel {
                        summary: page.model.summary
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: page.model !== null && !page.model.showSummary
                    sourceComponent: transcriptTab
                }
            }
        }
    }

    Component {
        id: transcriptTab
        Item {
            readonly property string tabState: page.model ? page.model.transcriptState : "none"
            ProgressSpinner {
                anchors.centerIn: parent
                visible: parent.tabState === "loading"
                width: 28
                height: 28
                color: Theme.colors.accent
            }
            RecordingFailure {
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: parent.tabState === "failed"
                message: page.model ? page.model.experienceErrorText : ""
                key: "gazebo-recording-retry"
                onRetry: page.model.retryExperience()
            }
            GazeboRecordingPlayer {
                anchors.fill: parent
                visible: parent.tabState === "shown" && page.model.player !== null
                player: page.model ? page.model.player : null
                statusLines: page.model ? page.model.statusLines : []
            }
        }
    }
}
