import QtQuick
import Quillora

// "Что показать?" (`model`, a GazeboScreenSharePickerModel): at most 760 x 620, corners of 20
// with a thin border, 20 inside. The switch "Весь экран" / "Окно", then a spinner while
// listing, "Повторить" after a failure or the 10 s limit, "Нет доступных источников", or the
// count line over the tiles (at most 260 wide, 180 high, 12 apart; Enter or a click picks one),
// and "Отмена" / "Начать показ" (only with a pick; it closes with the picked id). Escape, the
// close button and "Отмена" close without a result.
Rectangle {
    id: picker
    property GazeboScreenSharePickerModel model: null
    readonly property string body: model ? model.body : "loading"
    signal finished(var result)
    signal dismissed()

    objectName: "gazebo-screen-share-picker"
    implicitWidth: 760
    implicitHeight: 620
    radius: 20
    color: Theme.colors.menuSurface
    border.width: 1
    border.color: Theme.colors.border
    Accessible.role: Accessible.Dialog
    Accessible.name: "Что показать?"

    function close(result) {
        if (model)
            model.close()
        if (result === undefined)
            dismissed()
        else
            finished(result)
    }

    Item {
        id: header
        x: 20
        y: 20
        width: picker.width - 40
        height: 40
        Icon {
            id: headerIcon
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE14F
            size: 22
            color: Theme.colors.accent
        }
        AppText {
            anchors.left: headerIcon.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "Что показать?"
            textStyle: Theme.typography.modalTitle
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppIconAction {
            objectName: "gazebo-screen-share-close"
            anchors.right: parent.right
            anchors.rightMargin: -8
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE1B2
            iconSize: 22
            iconColor: Theme.colors.textSecondary
            highlightRadius: 20
            tooltip: "Закрыть"
            onClicked: picker.close(undefined)
        }
    }
    Rectangle {
        id: segments
        x: 20
        y: header.y + header.height + 12
        width: Math.min(360, picker.width - 40)
        height: 40
        radius: 20
        color: Theme.colors.mutedSurface
        Row {
            anchors.fill: parent
            anchors.margins: 4
            Repeater {
                model: [{ kind: "screens", label: "Весь экран", glyph: 0xE11D, key: "gazebo-screen-share-kind-screens" },
                        { kind: "windows", label: "Окно", glyph: 0xE426, key: "gazebo-screen-share-kind-windows" }]
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: picker.model !== null && picker.model.kind === modelData.kind
                    objectName: modelData.key
                    width: (segments.width - 8) / 2
                    height: 32
                    radius: 16
                    color: selected ? Theme.colors.menuSurface : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.selected: selected
                    Accessible.onPressAction: picker.model.setKind(modelData.kind)
                    Keys.onReturnPressed: picker.model.setKind(modelData.kind)
                    Keys.onEnterPressed: picker.model.setKind(modelData.kind)
                    Keys.onSpacePressed: picker.model.setKind(modelData.kind)
                    focus: index === 0
                    FocusRing { shown: segment.activeFocus; controlRadius: 16 }
                    TapHandler { onTapped: picker.model.setKind(segment.modelData.kind) }
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: segment.modelData.glyph
                            size: 16
                            color: segment.selected ? Theme.colors.accent : Theme.colors.textSecondary
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            font.weight: segment.selected ? Font.DemiBold : Font.Normal
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
    Item {
        id: bodyArea
        x: 20
        y: segments.y + segments.height + 16
        width: picker.width - 40
        height: buttons.y - 16 - y

        ProgressSpinner {
            objectName: "gazebo-screen-share-loading"
            anchors.centerIn: parent
            visible: picker.body === "loading"
            width: 28
            height: 28
            color: Theme.colors.accent
        }
        Rectangle {
            objectName: "gazebo-screen-share-retry"
            anchors.centerIn: parent
            visible: picker.body === "failed"
            width: retryRow.implicitWidth + 32
            height: 40
            radius: 20
            color: "transparent"
            border.width: 1
            border.color: Theme.colors.borderStrong
            activeFocusOnTab: visible
            Accessible.role: Accessible.Button
            Accessible.name: "Повторить"
            Accessible.onPressAction: picker.model.retry()
            Keys.onReturnPressed: picker.model.retry()
            Keys.onEnterPressed: picker.model.retry()
            FocusRing { shown: parent.activeFocus; controlRadius: 20 }
            TapHandler { onTapped: picker.model.retry() }
            Row {
                id: retryRow
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: 0xE145
                    size: 16
                    color: Theme.colors.accentText
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Повторить"
                    textStyle: Theme.typography.button
                    color: Theme.colors.accentText
                    Accessible.ignored: true
                }
            }
        }
        AppText {
            objectName: "gazebo-screen-share-empty"
            anchors.centerIn: parent
            visible: picker.body === "empty"
            text: "Нет доступных источников"
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppText {
            id: countLine
            objectName: "gazebo-screen-share-source-count"
            visible: picker.body === "sources"
            text: picker.model ? picker.model.countLine : ""
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        GridView {
            id: tiles
            visible: picker.body === "sources"
            y: countLine.height + 8
            width: parent.width
            height: parent.height - y
            // As many to a row as fit while none is wider than 260.
            readonly property int perRow: Math.max(1, Math.ceil((width + 12) / (260 + 12)))
            cellWidth: Math.floor((width + 12) / perRow)
            cellHeight: 180 + 12
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: picker.model ? picker.model.sources : []
            Accessible.role: Accessible.List
            Accessible.name: picker.model ? picker.model.countLine : ""
            delegate: Rectangle {
                id: tile
                required property var modelData
                objectName: modelData.id
                width: tiles.cellWidth - 12
                height: 180
                radius: 14
                color: modelData.selected ? Theme.colors.accentSoft : Theme.colors.cardSurface
                border.width: modelData.selected ? 2 : 1
                border.color: modelData.selected ? Theme.colors.accent : Theme.colors.border
                activeFocusOnTab: true
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name
                Accessible.selected: modelData.selected
                Accessible.onPressAction: picker.model.choose(modelData.id)
                Keys.onReturnPressed: picker.model.choose(modelData.id)
                Keys.onEnterPressed: picker.model.choose(modelData.id)
                Keys.onSpacePressed: picker.model.choose(modelData.id)
                FocusRing { shown: tile.activeFocus; controlRadius: 14 }
                TapHandler { onTapped: picker.model.choose(tile.modelData.id) }
                Rectangle {
                    id: preview
                    x: 8
                    y: 8
                    width: parent.width - 16
                    height: parent.height - 16 - 28
                    radius: 8
                    color: Theme.colors.insetSurface
                    Image {
                        objectName: "gazebo-screen-share-thumbnail"
                        anchors.fill: parent
                        anchors.margins: 4
                        visible: tile.modelData.hasThumbnail
                        source: tile.modelData.hasThumbnail ? tile.modelData.thumbnail : ""
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        cache: false
                        sourceSize: Qt.size(320, 180)
                    }
                    Icon {
                        anchors.centerIn: parent
                        visible: !tile.modelData.hasThumbnail
                        glyph: 0xE11D
                        size: 44
                        color: Theme.colors.textMuted
                    }
                }
                AppText {
                    x: 10
                    y: preview.y + preview.height + 4
                    width: parent.width - 20
                    height: 24
                    text: tile.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: picker.height - 20 - height
        spacing: 8
        TextButton {
            objectName: "gazebo-screen-share-cancel"
            label: "Отмена"
            onClicked: picker.close(undefined)
        }
        FlatButton {
            objectName: "gazebo-screen-share-confirm"
            label: "Начать показ"
            glyph: 0xE14F
            hasAction: picker.model !== null && picker.model.canStart
            onClicked: picker.close(picker.model.selectedId)
        }
    }
}
