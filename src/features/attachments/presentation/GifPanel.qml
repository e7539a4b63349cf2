import QtQuick
import Quillora

// The GIF panel, the content of the desktop popover and of the touch sheet: the search field
// "Search KLIPY" (with its clear button while not empty), 8 px, and the body: the failure
// notice, the grid of justified rows with the provider's credit over its bottom right corner,
// the spinner, or the empty text. The rules live in GifPanelViewModel.
//
// Tab goes from the field into the grid; the arrow keys move between tiles, Enter picks the
// focused one. `picked` carries the first GIF chosen (encoded); later taps do nothing.
FocusScope {
    id: panel
    property QtObject store: null
    readonly property alias viewModel: vm
    signal picked(string gif)

    implicitWidth: 460
    implicitHeight: 420

    GifPanelViewModel {
        id: vm
        store: panel.store
        gridWidth: grid.width
        onPickedGif: (gif) => panel.picked(gif)
    }
    // The store opens after the first frame, so the panel shows at once with what it holds.
    Component.onCompleted: {
        search.controller.adopt(vm.query)
        Qt.callLater(vm.start)
    }

    TextFieldControl {
        id: search
        objectName: "gif-search"
        x: 8
        y: 8
        width: panel.width - 16
        hintText: "Search KLIPY"
        fillColor: Theme.colors.searchFill
        // From the field into what the body shows: the grid, or the failure's retry.
        KeyNavigation.tab: vm.body === "grid" ? grid
                                              : (vm.body === "failure" && vm.canRetry ? retry : null)
        onChanged: (text) => vm.search(text)
        suffixIcon: search.controller.length > 0 ? clearButton : null
        Component {
            id: clearButton
            AppIconAction {
                objectName: "gif-search-clear"
                // Out of the Tab order, which goes from the field straight into the grid; a
                // screen reader still presses it by name.
                focusPolicy: Qt.NoFocus
                glyph: 0xE1B2
                iconSize: 14
                tooltip: "Очистить поиск"
                onClicked: {
                    search.controller.clear()
                    vm.search("")
                }
            }
        }
    }

    Item {
        id: body
        x: 0
        y: search.y + search.height + 8
        width: panel.width
        height: panel.height - y

        // The failure notice: its text and, when the failure can pass, the retry.
        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            visible: vm.body === "failure"
            AppText {
                objectName: "gif-failure"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vm.failureText
                color: Theme.colors.textSecondary
            }
            TextButton {
                id: retry
                objectName: "gif-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: vm.canRetry
                label: "Попробовать снова"
                onClicked: vm.retry()
            }
        }

        ProgressSpinner {
            objectName: "gif-loading"
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: vm.body === "loading"
        }

        AppText {
            objectName: "gif-empty"
            anchors.centerIn: parent
            visible: vm.body === "empty"
            text: vm.emptyText
            color: Theme.colors.textSecondary
        }

        ListView {
            id: grid
            objectName: "gif-grid"
            anchors.fill: parent
            anchors.bottomMargin: 2
            visible: vm.body === "grid"
            clip: true
            reuseItems: true
            cacheBuffer: 240
            boundsBehavior: Flickable.StopAtBounds
            model: vm.rows
            activeFocusOnTab: true
            // The focused tile, by its index among the shown GIFs.
            property int focusIndex: 0
            Accessible.role: Accessible.List
            // A screen reader hears the tile the arrows reach: the list is named after it.
            Accessible.name: vm.rows.gifCount > 0 && focusIndex < vm.rows.gifCount
                             ? "GIF: " + vm.rows.spokenNameAt(focusIndex) : "GIF"
            KeyNavigation.backtab: search

            onContentYChanged: vm.scrolled(contentY - originY, contentHeight, height)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                        || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                    focusIndex = vm.rows.neighbour(focusIndex, event.key)
                    positionViewAtIndex(vm.rows.rowOf(focusIndex), ListView.Contain)
                    event.accepted = true
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    vm.pick(focusIndex)
                    event.accepted = true
                }
            }
            onActiveFocusChanged: if (activeFocus && focusIndex >= vm.rows.gifCount) focusIndex = 0

            delegate: Item {
                id: row
                required property real rowHeight
                required property var tiles
                required property int index
                property bool pooled: false
                readonly property bool onScreen: !pooled && y + height > grid.contentY
                                                 && y < grid.contentY + grid.height
                width: grid.width
                height: rowHeight + 2
                // A pooled row is only culled from drawing: hidden, so screen readers do not
                // hear the tiles of an earlier page under the shown ones either.
                visible: !pooled
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false

                Repeater {
                    model: row.tiles
                    delegate: AppButton {
                        id: tile
                        required property var modelData
                        objectName: "gif-tile-" + modelData.assetId
                        x: 2 + modelData.tileX
                        width: modelData.tileWidth
                        height: row.rowHeight
                        // Rows kept ready beyond the grid's frame are clipped from view; their
                        // tiles are hidden too, so screen readers hear only the tiles one sees.
                        visible: row.onScreen
                        focusPolicy: Qt.NoFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.spokenName
                        onClicked: vm.pick(modelData.index)
                        background: Rectangle { color: Theme.colors.placeholderSurface }
                        contentItem: GifPreview {
                            source: tile.modelData.previewUrl
                            playing: row.onScreen
                        }
                        FocusRing {
                            // Inside the tile: the grid clips what lies beyond its edges.
                            anchors.margins: 1
                            shown: grid.activeFocus && grid.focusIndex === tile.modelData.index
                        }
                    }
                }
            }
        }

        // The provider's credit over the grid's bottom right corner; taps go through it.
        Image {
            objectName: "gif-panel-attribution"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            visible: vm.body === "grid" && vm.creditLabel !== ""
            source: Theme.dark ? "qrc:/assets/branding/klipy-powered-dark.svg"
                               : "qrc:/assets/branding/klipy-powered-light.svg"
            sourceSize: Qt.size(124, 24)
            Accessible.role: Accessible.Graphic
            Accessible.name: vm.creditLabel
        }
    }
}
