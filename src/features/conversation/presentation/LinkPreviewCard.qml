import QtQuick
import Quillora

// The card of a message's link: its picture in a frame of max(w / h, 16 / 9) (wide pictures
// keep their shape, tall ones get 16:9), the card's colour until the first frame, no space left
// when it fails; then the source, the title (two lines) and the description (three lines).
// One link element for screen readers, labelled with its texts joined by ". "; a tap opens the
// link of the text it belongs to. Only http and https pictures ever reach the image (C++).
Item {
    id: root
    property var card: ({})
    property bool mine: false
    property real maxWidth: 400

    readonly property color fill: mine ? Qt.rgba(1, 1, 1, 0.12) : Theme.colors.border
    readonly property bool hasPicture: (card.imageSource || "").length > 0 && picture.status !== Image.Error
    readonly property real frameAspect: card.imageWidth > 0 && card.imageHeight > 0
                                        ? Math.max(card.imageWidth / card.imageHeight, 16 / 9) : 16 / 9

    signal clicked()

    objectName: "link-preview-card"
    activeFocusOnTab: true
    implicitWidth: maxWidth
    implicitHeight: 6 + frame.height + texts.implicitHeight + 14
    Accessible.role: Accessible.Link
    Accessible.name: card.label || ""
    Accessible.focusable: true
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    Item {
        anchors.fill: parent
        Rectangle {
            y: 6
            width: parent.width
            height: parent.height - 6
            radius: 8
            color: root.fill
        }
    }
    Item {
        anchors.fill: parent
        Item {
            id: frame
            objectName: "link-preview-picture"
            y: 6
            width: root.width
            height: root.hasPicture ? Math.round(width / root.frameAspect) : 0
            visible: root.hasPicture
            clip: true
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: root.fill
                visible: picture.status !== Image.Ready
            }
            Image {
                id: picture
                anchors.fill: parent
                source: root.card.imageSource || ""
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignHCenter
                sourceSize.width: Math.round(root.width * 2)
                asynchronous: true
                cache: true
                Accessible.ignored: true
            }
        }
        Column {
            id: texts
            x: 10
            y: 6 + frame.height + 6
            width: root.width - 20
            Accessible.ignored: true
            AppText {
                objectName: "link-preview-source"
                width: parent.width
                text: root.card.source || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                lineHeight: Math.round(11 * 1.3)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.mine ? "white" : Theme.colors.accent
            }
            Item { width: 1; height: title.visible ? 2 : 0 }
            AppText {
                id: title
                objectName: "link-preview-title"
                visible: text.length > 0
                width: parent.width
                text: root.card.title || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                lineHeight: Math.round(13 * 1.3)
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: root.mine ? "white" : Theme.colors.textPrimary
            }
            Item { width: 1; height: description.visible ? 2 : 0 }
            AppText {
                id: description
                objectName: "link-preview-description"
                visible: text.length > 0
                width: parent.width
                text: root.card.description || ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                lineHeight: Math.round(12 * 1.35)
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 3
                color: root.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.bubbleMeta
            }
        }
    }
    TapHandler { onTapped: root.clicked() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing { shown: root.activeFocus; controlRadius: 8 }
}
