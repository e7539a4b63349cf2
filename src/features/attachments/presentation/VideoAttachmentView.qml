import QtQuick
import Quillora

// A video in a message: the preview picture over the muted surface, a 58 px dark disc with the
// play mark (ready), a waiting mark (on its way) or the warning mark (blocked), a spinner while
// the preview loads, and the duration and size caption. A click on a ready tile plays the video
// in the full-window player.
Item {
    id: tile
    property AttachmentBodyViewModel body: null
    readonly property VideoTileViewModel model: body ? body.videoTile : null
    readonly property bool ready: model !== null && model.state === "ready"
    readonly property bool blocked: model !== null && model.state === "blocked"

    objectName: "video-tile"
    implicitWidth: model ? model.size.width : 0
    implicitHeight: model ? model.size.height : 0
    activeFocusOnTab: ready
    Accessible.role: ready ? Accessible.Button : Accessible.Graphic
    Accessible.name: model ? model.label : ""
    Keys.onReturnPressed: play()
    Keys.onEnterPressed: play()
    Keys.onSpacePressed: play()

    function play() {
        if (ready)
            AttachmentViews.playVideo(model)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.mutedSurface
    }
    Image {
        anchors.fill: parent
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(Math.ceil(tile.width), Math.ceil(tile.height))
        source: tile.model ? tile.model.previewSource : ""
        visible: status === Image.Ready
    }
    ProgressSpinner {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: 14
        height: 14
        strokeWidth: 1.6
        color: Qt.rgba(1, 1, 1, 0.7)
        visible: tile.model !== null && tile.model.previewLoading
    }
    Rectangle {
        anchors.centerIn: parent
        width: 58
        height: 58
        radius: 29
        color: Qt.rgba(0, 0, 0, 0.62)
        Icon {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: tile.ready ? 2 : 0
            glyph: tile.blocked ? 0xE193 /* triangle-alert */
                 : tile.ready ? 0xE13C /* play */ : 0xE087 /* clock */
            size: 27
            color: tile.blocked ? Theme.colors.danger : "white"
        }
    }
    Rectangle {
        x: 8
        y: parent.height - height - 8
        visible: caption.text.length > 0
        width: caption.implicitWidth + 14
        height: caption.implicitHeight + 6
        radius: 9
        color: Qt.rgba(0, 0, 0, 0.55)
        Text {
            id: caption
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(11.5 * 1.1)
            color: "white"
            text: tile.model ? tile.model.caption : ""
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: tile.ready
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.play()
    }
    FocusRing { shown: tile.activeFocus }
}
