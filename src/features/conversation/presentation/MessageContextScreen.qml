import QtQuick
import Quillora

// The message-context screen: one message amid its neighbours, read-only. The bar "Контекст
// сообщения" with the back button (U+E048, 18 px, "Назад к переписке"), and under it by phase a
// spinner, the list, "Сообщение недоступно", or the failure with "Повторить". The list opens
// with the anchor at the top under the bar; older rows come in above without moving what is on
// screen, and pages are asked for within 200 px of either end. Escape or Alt+Left goes back.
FocusScope {
    id: screen
    property MessageContextModel model: null
    // The home's search results show it in a dialog, 24 px in from the window.
    property bool dialog: false
    signal finished(var result)

    objectName: "message-context-screen"
    implicitWidth: dialog ? 720 : 1280
    implicitHeight: dialog ? 640 : 720
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: "Контекст сообщения"

    Component.onCompleted: {
        if (model)
            model.start()
        list.forceActiveFocus()
    }
    function back() { screen.finished(undefined) }
    Keys.onEscapePressed: back()
    Shortcut {
        sequence: "Alt+Left"
        onActivated: screen.back()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: screen.dialog ? 24 : 0
        radius: screen.dialog ? 16 : 0
        color: Theme.colors.background
        clip: screen.dialog

        AppNavBarLayer {
            id: layer
            anchors.fill: parent
            bar: AppNavBar {
                title: "Контекст сообщения"
                alignLeading: true
                leading: backButton
            }
            body: Item {
                PatternBackground { anchors.fill: parent }
                readonly property string phase: screen.model ? screen.model.phase : "loading"
                ProgressSpinner {
                    objectName: "message-context-loading"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    color: Theme.colors.accent
                    visible: parent.phase === "loading"
                }
                AppText {
                    objectName: "message-context-unavailable"
                    anchors.centerIn: parent
                    visible: parent.phase === "unavailable"
                    text: "Сообщение недоступно"
                    font.pixelSize: 12
                    color: Theme.colors.textTertiary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Column {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 420)
                    visible: parent.phase === "failed"
                    spacing: 8
                    AppText {
                        objectName: "message-context-failure"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: screen.model ? screen.model.failureText : ""
                        font.pixelSize: 12
                        color: Theme.colors.textTertiary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TextButton {
                        objectName: "message-context-retry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: "Повторить"
                        onClicked: screen.model.retry()
                    }
                }
                AppScrollbar {
                    anchors.fill: parent
                    topPadding: layer.bar ? layer.bar.extent : 58
                    visible: parent.phase === "ready"
                    ListView {
                        id: list
                        objectName: "message-context-list"
                        anchors.fill: parent
                        model: screen.model
                        reuseItems: true
                        activeFocusOnTab: true
                        focus: true
                        boundsBehavior: Flickable.StopAtBounds
                        // The spacer as high as the bar above the oldest row.
                        topMargin: layer.bar ? layer.bar.extent : 58
                        bottomMargin: 16
                        Accessible.role: Accessible.List
                        Accessible.name: "Сообщения"
                        property bool placed: false
                        // Once, when the window is ready and laid out: the anchor at the top,
                        // just under the bar.
                        function place() {
                            if (placed || !screen.model || screen.model.phase !== "ready"
                                    || count === 0 || height <= 0)
                                return
                            placed = true
                            forceLayout()
                            // Beginning keeps the top margin (the bar's height) above the row.
                            positionViewAtIndex(screen.model.anchorRow, ListView.Beginning)
                        }
                        onCountChanged: Qt.callLater(place)
                        onHeightChanged: Qt.callLater(place)
                        Component.onCompleted: Qt.callLater(place)
                        function report() {
                            if (!screen.model || !placed)
                                return
                            const above = contentY - (originY - topMargin)
                            const below = (originY + contentHeight + bottomMargin) - (contentY + height)
                            screen.model.scrolled(above, below)
                        }
                        onContentYChanged: report()
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_PageUp) {
                                contentY = Math.max(originY - topMargin, contentY - height * 0.9)
                                event.accepted = true
                            } else if (event.key === Qt.Key_PageDown) {
                                contentY = Math.min(originY + contentHeight + bottomMargin - height,
                                                    contentY + height * 0.9)
                                event.accepted = true
                            }
                        }
                        // A row of its own for the bubble, which shows the message's
                        // presentation on the row's objects; no conversation acts on it here.
                        delegate: TimelineRowBase {
                            id: entry
                            required kind
                            required messageId
                            required property bool mine
                            required property bool loading
                            required presentation
                            readonly property var conversation: null
                            senderColor: Theme.colors.accentText
                            // A message is one row a screen reader reads: author, text, time.
                            Accessible.role: kind === "message" ? Accessible.ListItem : Accessible.NoRole
                            Accessible.name: kind === "message" ? presentedName : ""
                            Accessible.description: kind === "message" ? presentedDescription : ""
                            width: ListView.view.width
                            height: kind === "message" ? bubble.implicitHeight
                                                       : (loading ? 16 + 24 : 8)
                            ProgressSpinner {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                color: Theme.colors.accent
                                visible: entry.kind !== "message" && entry.loading
                            }
                            MessageBubble {
                                id: bubble
                                visible: entry.kind === "message"
                                x: 12
                                width: parent.width - 24
                                row: entry.kind === "message" ? entry : null
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: backButton
        CircleButton {
            objectName: "message-context-back"
            size: 40
            tooltip: "Назад к переписке"
            glyph: 0xE048
            iconSize: 18
            onClicked: screen.back()
        }
    }
}
