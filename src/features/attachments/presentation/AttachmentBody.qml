import QtQuick
import Quillora

// One attachment in a message bubble, as `body` says: a picture (downloaded, loading, uploading
// under a veil, or a fallback), the video tile, a file row that saves the file, or a notice while
// the file is uploaded or after the server refused it. `isMine` whitens the texts of the row and
// of the notices on the person's own bubble. A click on a shown picture opens the viewer.
FocusScope {
    id: root
    property AttachmentBodyViewModel body: null
    property bool isMine: false
    // The album this attachment is drawn in (each item in the uploads service's shape) and this
    // attachment's own item: a click on a picture of an album of several opens the gallery.
    property var album: []
    property var attachment: null
    // The window's width picks the picture's box.
    property real windowWidth: Window.window ? Window.window.width : 1280

    readonly property string kind: body ? body.kind : "uploading"
    readonly property size pictureSize: body ? body.displaySize : Qt.size(0, 0)
    readonly property color ink: isMine ? "white" : Theme.colors.textPrimary
    readonly property color mutedInk: isMine ? "white" : Theme.colors.textMuted

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    onWindowWidthChanged: if (body) body.setWindowWidth(windowWidth)
    onBodyChanged: if (body) body.setWindowWidth(windowWidth)

    Loader {
        id: loader
        focus: true
        sourceComponent: root.kind === "picture" ? picture
                       : root.kind === "video" ? video
                       : root.kind === "fileRow" ? fileRow
                       : notice
    }

    Component {
        id: picture
        Item {
            id: box
            objectName: "attachment-picture"
            implicitWidth: root.pictureSize.width
            implicitHeight: root.pictureSize.height
            readonly property string state_: root.body ? root.body.pictureState : "loading"
            readonly property bool ready: state_ === "ready"
            readonly property string phase: root.body ? root.body.picturePhase : "loading"
            activeFocusOnTab: ready && phase === "shown"
            Accessible.role: ready ? Accessible.Button : Accessible.Graphic
            Accessible.name: root.body ? "Изображение " + root.body.fileName : "Изображение"
            Keys.onReturnPressed: open()
            Keys.onEnterPressed: open()
            Keys.onSpacePressed: open()

            function open() {
                if (!ready || !root.body)
                    return
                if (root.attachment && root.album && root.album.length > 1)
                    AttachmentViews.showPhotoGallery(root.album, root.attachment)
                else
                    AttachmentViews.showPhotoViewer(root.body.downloadUrl, root.body.fileName,
                                                    root.body.fileName)
            }

            // The loading surface: under every state, so the box never shows through.
            Rectangle {
                objectName: "attachment-picture-loading"
                anchors.fill: parent
                color: Theme.colors.mutedSurface
            }
            // The drawn picture; the one on screen stays while new bytes decode.
            Image {
                id: shown
                anchors.fill: parent
                visible: box.ready && box.phase === "shown" && status === Image.Ready
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
                smooth: true
                sourceSize: Qt.size(Math.ceil(box.width), Math.ceil(box.height))
            }
            Image {
                id: next
                visible: false
                asynchronous: true
                cache: false
                sourceSize: shown.sourceSize
                source: box.ready && root.body ? root.body.pictureSource : ""
                onStatusChanged: {
                    if (status === Image.Ready) {
                        shown.source = source
                    } else if (status === Image.Error && root.body) {
                        root.body.pictureUndecodable()
                    }
                }
            }
            LocalAttachmentPreview {
                anchors.fill: parent
                visible: box.state_ === "uploading"
                source: visible && root.body ? root.body.localSource : ""
                fallback: Rectangle { color: Theme.colors.mutedSurface }
            }
            Rectangle {
                anchors.fill: parent
                visible: box.state_ === "uploading"
                color: Qt.rgba(0, 0, 0, 0.24)
            }
            ProgressSpinner {
                objectName: "optimistic-attachment-loading"
                anchors.centerIn: parent
                visible: box.state_ === "uploading"
                width: 24
                height: 24
                color: "white"
            }
            // The fallback: a muted icon above the message.
            Column {
                objectName: "attachment-picture-fallback"
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 8
                visible: box.state_ === "rejected" || (box.ready && box.phase === "failed")
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: 0xE1C0 // image-off
                    size: 28
                    color: Theme.colors.textMuted
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodySmall
                    color: Theme.colors.textMuted
                    text: box.state_ === "rejected"
                          ? "Изображение не прошло проверку безопасности"
                          : (root.body ? root.body.pictureFailure : "")
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: box.ready && box.phase === "shown"
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: box.open()
            }
            FocusRing {
                shown: box.activeFocus
            }
        }
    }

    Component {
        id: video
        VideoAttachmentView {
            body: root.body
        }
    }

    Component {
        id: notice
        Row {
            objectName: root.kind === "refused" ? "attachment-refused" : "attachment-uploading"
            readonly property bool refused: root.kind === "refused"
            readonly property color tone: refused ? Theme.colors.danger : root.mutedInk
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: (root.body ? root.body.fileName : "") + ". "
                             + (refused ? "Файл не прошёл проверку безопасности"
                                        : (root.body ? root.body.readableSize : ""))
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: parent.refused ? 0xE077 /* circle-alert */ : 0xE296 /* hourglass */
                size: 22
                color: parent.tone
            }
            Column {
                id: texts
                // The texts size themselves (a width taken from the column's own would collapse
                // it); both stop where the notice reaches 400 px.
                readonly property real widest: 400 - 22 - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: Math.min(implicitWidth, texts.widest)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodyMedium
                    color: root.ink
                    text: root.body ? root.body.fileName : ""
                }
                AppText {
                    width: Math.min(implicitWidth, texts.widest)
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    textStyle: Theme.typography.bodySmall
                    color: parent.parent.tone
                    text: parent.parent.refused ? "Файл не прошёл проверку безопасности"
                                                : (root.body ? root.body.readableSize : "")
                }
            }
        }
    }

    Component {
        id: fileRow
        Column {
            id: rowBox
            spacing: 6
            width: Math.min(400, tap.implicitWidth)
            readonly property bool canSave: root.body && root.body.hasScope && !root.body.saving

            Item {
                id: tap
                objectName: "attachment-file-row"
                width: rowBox.width
                implicitWidth: 44 + 12 + Math.min(344, names.implicitWidth)
                implicitHeight: Math.max(44, names.implicitHeight)
                height: implicitHeight
                focus: true
                activeFocusOnTab: root.body && root.body.hasScope
                Accessible.role: Accessible.Button
                Accessible.name: root.body ? root.body.fileName : ""
                Accessible.description: root.body ? root.body.readableSize : ""
                Accessible.onPressAction: save()
                Keys.onReturnPressed: save()
                Keys.onEnterPressed: save()
                Keys.onSpacePressed: save()

                function save() {
                    if (!rowBox.canSave)
                        return
                    const corner = tap.mapToItem(null, 0, 0)
                    root.body.save(Qt.rect(corner.x, corner.y, tap.width, tap.height))
                }

                Rectangle {
                    id: square
                    width: 44
                    height: 44
                    radius: 10
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.isMine ? Qt.rgba(1, 1, 1, 0.18) : Theme.colors.mutedSurface
                    Icon {
                        anchors.centerIn: parent
                        visible: !(root.body && root.body.saving)
                        glyph: root.body && root.body.hasScope ? 0xE0B2 /* download */ : 0xE0C0 /* file */
                        size: 22
                        color: root.isMine ? "white" : Theme.colors.accent
                    }
                    ProgressSpinner {
                        anchors.centerIn: parent
                        visible: root.body !== null && root.body.saving
                        width: 20
                        height: 20
                        color: root.isMine ? "white" : Theme.colors.accent
                    }
                }
                Column {
                    id: names
                    x: 44 + 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, tap.width - x)
                    AppText {
                        width: Math.min(implicitWidth, 344)
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        textStyle: Theme.typography.bodyMedium
                        color: root.ink
                        text: root.body ? root.body.fileName : ""
                    }
                    AppText {
                        textFormat: Text.PlainText
                        textStyle: Theme.typography.bodySmall
                        color: root.mutedInk
                        text: root.body ? root.body.readableSize : ""
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: rowBox.canSave
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: tap.save()
                }
                FocusRing {
                    shown: tap.activeFocus
                    controlRadius: 10
                }
            }
            AppText {
                id: error
                objectName: "attachment-save-error"
                width: rowBox.width
                visible: text.length > 0
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.danger
                text: root.body ? root.body.saveError : ""
            }
        }
    }
}
