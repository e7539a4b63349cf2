import QtQuick
import Quillora

// A section of the audio devices dialog: the icon (20, accent) and title (12 px semibold), one
// 36 px row per device ("audio-device-" + id; the selected one on the surface colour with a
// check mark) or the empty text, then 8 below the footer. Rows react only while choosing is
// allowed.
Column {
    id: section
    property int glyph: 0
    property string title: ""
    property string emptyText: ""
    property string emptyKey: ""
    property var devices: []
    property bool selectable: false
    default property alias footer: footerSlot.data
    signal chosen(string deviceId)

    spacing: 4

    Row {
        spacing: 8
        height: 28
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: section.glyph
            size: 20
            color: Theme.colors.accent
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            font.pixelSize: 12
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    AppText {
        objectName: section.emptyKey
        visible: section.devices.length === 0
        text: section.emptyText
        color: Theme.colors.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: section.devices
        delegate: Rectangle {
            id: deviceRow
            required property var modelData
            objectName: "audio-device-" + modelData.id
            width: section.width
            height: 36
            radius: 8
            color: modelData.selected ? Theme.colors.cardSurface
                 : hover.hovered && section.selectable ? Theme.listState.hover : "transparent"
            activeFocusOnTab: section.selectable
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Accessible.selected: modelData.selected
            Accessible.description: section.selectable ? "" : "Недоступно"
            Accessible.onPressAction: if (section.selectable) section.chosen(modelData.id)
            Keys.onReturnPressed: if (section.selectable) section.chosen(modelData.id)
            Keys.onEnterPressed: if (section.selectable) section.chosen(modelData.id)
            Keys.onSpacePressed: if (section.selectable) section.chosen(modelData.id)
            FocusRing { shown: deviceRow.activeFocus; controlRadius: 8 }
            HoverHandler { id: hover }
            TapHandler {
                enabled: section.selectable
                onTapped: section.chosen(deviceRow.modelData.id)
            }
            AppText {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24 - check.width
                text: deviceRow.modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: section.selectable || deviceRow.modelData.selected
                       ? Theme.colors.textPrimary : Theme.colors.textSecondary
                Accessible.ignored: true
            }
            Icon {
                id: check
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: deviceRow.modelData.selected
                glyph: 0xE06C
                size: 18
                color: Theme.colors.accent
            }
        }
    }
    Item {
        id: footerSlot
        width: parent.width
        height: childrenRect.height + 4
    }
}
