import QtQuick
import Quillora

// "Кто прочитал" for one own message: a bottom sheet in the raised surface colour with 20 px top
// corners and a hairline border, a 36 x 4 handle and the title (15 px, 600); under it a spinner
// while the first load runs, the error alone, the two counts ("Доставлено" / "Прочитано", "n из
// m"), or the people in sections ("Прочитали", "Получили", "Ещё не видели"), with a later
// failure under them. At most 70 % of the window high; what does not fit scrolls. Escape closes.
Rectangle {
    id: sheet
    property ReceiptSheetModel model: null
    signal finished(var result)

    objectName: "receipt-sheet"
    implicitWidth: 420
    implicitHeight: Math.min(column.implicitHeight + 24,
                             (Window.window ? Window.window.height : 720) * 0.7)
    color: Theme.colors.menuSurface
    radius: 20
    border.width: 1
    border.color: Theme.styles.dividerColor
    Accessible.role: Accessible.Dialog
    Accessible.name: "Кто прочитал"
    focus: true
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        height: sheet.radius
        color: sheet.color
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: 24
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: sheet.width
            Item {
                width: parent.width
                height: 20
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 4
                    radius: 2
                    color: Theme.colors.textSubtle
                }
            }
            AppText {
                x: 20
                width: parent.width - 40
                text: sheet.model ? sheet.model.title : ""
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 12 }
            ProgressSpinner {
                visible: sheet.model !== null && sheet.model.state === "loading"
                x: (parent.width - width) / 2
                width: 20
                height: visible ? 20 : 0
                color: Theme.colors.textMuted
            }
            AppText {
                objectName: "receipt-sheet-error"
                visible: text.length > 0
                x: 20
                width: parent.width - 40
                text: sheet.model ? sheet.model.errorText : ""
                textFormat: Text.PlainText
                font.pixelSize: sheet.model && sheet.model.state === "error" ? 13 : 11
                wrapMode: Text.Wrap
                color: Theme.colors.danger
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: sheet.model ? sheet.model.lines : []
                delegate: Item {
                    required property var modelData
                    width: column.width
                    height: 36
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label + ": " + modelData.value
                    Icon {
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: 0xE38E
                        size: 16
                        color: parent.modelData.read ? Theme.colors.accentText : Theme.colors.textMuted
                    }
                    AppText {
                        x: 46
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.label
                        font.pixelSize: 14
                        color: Theme.colors.textPrimary
                    }
                    AppText {
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.value
                        font.pixelSize: 14
                        color: parent.modelData.read ? Theme.colors.accentText : Theme.colors.textMuted
                    }
                }
            }
            Repeater {
                model: sheet.model ? sheet.model.sections : []
                delegate: Column {
                    id: section
                    required property var modelData
                    width: column.width
                    Item { width: 1; height: 8 }
                    AppText {
                        x: 20
                        text: section.modelData.heading
                        font.pixelSize: 11
                        color: Theme.colors.textMuted
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Repeater {
                        model: section.modelData.people
                        delegate: Item {
                            required property var modelData
                            width: column.width
                            height: 34
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.name + ": " + modelData.state
                            AppText {
                                x: 20
                                width: parent.width - 140
                                anchors.verticalCenter: parent.verticalCenter
                                text: parent.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.colors.textPrimary
                            }
                            AppText {
                                anchors.right: parent.right
                                anchors.rightMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                text: parent.modelData.state
                                font.pixelSize: 12
                                color: parent.modelData.read ? Theme.colors.accentText : Theme.colors.textMuted
                            }
                        }
                    }
                }
            }
        }
    }
}
