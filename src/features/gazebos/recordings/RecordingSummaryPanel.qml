import QtQuick
import Quillora

// The "Итоги" tab: a spinner while the first answer is on its way; then a scrolling list with a
// thin progress bar while it reloads, the sections (a heading, then each text, selectable for
// copying), or one centred line of the summary's state or of a failed load, and "Обновить" last.
Item {
    id: panel
    property RecordingSummaryModel summary: null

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
                    required property string modelData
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
}
