import QtQuick
import Quillora

// The "Итоги" tab: a spinner while the first answer is on its way; then a scrolling list with a
// thin progress bar while it reloads, the sections (a heading, then each text, selectable for
// copying: a drag or the keyboard selects, a right click offers "Копировать" and "Выделить
// всё"), or one centred line of the summary's state or of a failed load, and "Обновить" last.
Item {
    id: panel
    property RecordingSummaryModel summary: null

    // The text menu of a summary text: copy its selection (all of it without one), select all.
    property Item menuTarget: null
    property point menuAt: Qt.point(0, 0)
    function openTextMenu(target, at) {
        panel.menuAt = at
        panel.menuTarget = target
    }
    function closeTextMenu() {
        const target = panel.menuTarget
        panel.menuTarget = null
        if (target)
            target.forceActiveFocus()
    }

    ProgressSpinner {
        anchors.centerIn: parent
        visible: panel.summary !== null && panel.summary.showSpinner
        width: 28
        height: 28
        color: Theme.colors.accent
    }
    ListView {
        id: list
        objectName: "recording-summary-panel"
        anchors.fill: parent
        visible: panel.summary !== null && !panel.summary.showSpinner
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.summary ? panel.summary.sections : []
        Accessible.role: Accessible.List
        Accessible.name: "Итоги"

        header: Item {
            width: list.width
            height: 3
            Rectangle {
                objectName: "recording-summary-progress"
                visible: panel.summary !== null && panel.summary.loading
                width: parent.width
                height: 3
                radius: 1.5
                color: Theme.colors.accentSoft
                Rectangle {
                    id: runner
                    width: parent.width / 3
                    height: parent.height
                    radius: 1.5
                    color: Theme.colors.accent
                    NumberAnimation on x {
                        running: !Kit.disableAnimations && runner.visible
                        loops: Animation.Infinite
                        from: -runner.width
                        to: list.width
                        duration: 1200
                    }
                }
            }
        }
        delegate: Column {
            id: section
            required property var modelData
            width: list.width
            spacing: 8
            topPadding: 20
            AppText {
                width: parent.width
                text: section.modelData.heading
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: section.modelData.texts
                delegate: TextEdit {
                    id: summaryText
                    required property string modelData
                    objectName: "recording-summary-text"
                    width: section.width
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: modelData
                    font.pixelSize: 14
                    color: Theme.colors.textPrimary
                    selectionColor: Theme.colors.accentSoft
                    selectedTextColor: Theme.colors.textPrimary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (point) => panel.openTextMenu(summaryText,
                            summaryText.mapToItem(panel, point.position.x, point.position.y))
                    }
                    Keys.onMenuPressed: panel.openTextMenu(summaryText,
                        summaryText.mapToItem(panel, 0, summaryText.height))
                }
            }
        }
        footer: Column {
            width: list.width
            topPadding: 8
            AppText {
                objectName: "recording-summary-message"
                width: parent.width
                visible: panel.summary !== null && panel.summary.message.length > 0
                topPadding: 24
                bottomPadding: 24
                horizontalAlignment: Text.AlignHCenter
                text: panel.summary ? panel.summary.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextButton {
                objectName: "recording-summary-refresh"
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Обновить"
                hasAction: panel.summary !== null && !panel.summary.loading
                onClicked: panel.summary.refresh()
            }
        }
    }
    Loader {
        anchors.fill: parent
        z: 10
        active: panel.menuTarget !== null
        onLoaded: item.forceActiveFocus()
        sourceComponent: PopupMenu {
            at: panel.menuAt
            compact: true
            entries: [{ label: "Копировать", icon: 0xE09E }, { label: "Выделить всё", icon: 0 }]
            onChosen: (index) => {
                const target = panel.menuTarget
                if (target && index === 0) {
                    if (target.selectedText.length === 0)
                        target.selectAll()
                    target.copy()
                } else if (target && index === 1) {
                    target.selectAll()
                }
                panel.closeTextMenu()
            }
            onDismissed: panel.closeTextMenu()
        }
    }
}
