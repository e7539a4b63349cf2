import QtQuick
import Quillora

// A call's summary notice in a group: a small button that opens the recording and its summary
// ("Итоги звонка готовы" and a chevron) when the recording history can be shown; otherwise
// disabled, reading "Итоги записи недоступны". Centred, 12 px below.
Item {
    id: root
    property bool available: false
    signal open()

    implicitHeight: button.height + 12
    AppButton {
        id: button
        objectName: "recording-summary-card"
        x: (root.width - width) / 2
        enabled: root.available
        hoverEnabled: true
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        implicitWidth: row.implicitWidth + 20
        implicitHeight: Math.max(32, row.implicitHeight + 12)
        Accessible.role: Accessible.Button
        Accessible.name: label.text
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: root.open()
        background: Rectangle {
            radius: 10
            color: button.hovered ? Theme.colors.hoverSurface : Theme.colors.plateSurface
        }
        contentItem: Item {
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 6
                opacity: button.enabled ? 1 : 0.6
                Icon {
                    glyph: 0xE0F9
                    size: 16
                    color: Theme.colors.accent
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    id: label
                    text: root.available ? "Итоги звонка готовы" : "Итоги записи недоступны"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    lineHeight: Math.round(12 * 1.35)
                    color: Theme.colors.noticeText
                    anchors.verticalCenter: parent.verticalCenter
                }
                // 4 px before the chevron: the row's 6 px spacing less 2.
                Item {
                    visible: root.available
                    width: 14 - 2
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    Icon {
                        x: -2
                        glyph: 0xE06F // chevron-right
                        size: 14
                        color: Theme.colors.noticeText
                    }
                }
            }
        }
        AppTooltip {
            message: root.available ? "Открыть запись и итоги" : "Итоги записи недоступны"
            shown: button.hovered
        }
        FocusRing { shown: button.activeFocus; controlRadius: 10 }
    }
}
