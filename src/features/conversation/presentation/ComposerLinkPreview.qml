import QtQuick
import Quillora

// The preview of the text's first link above the composer's field: a 2 × 36 accent bar, the
// picture (36 × 36, radius 6; a plain box when it cannot be loaded), the source and title lines
// read as one element, and the close button "Убрать превью". Its loading form says
// "Загружаем превью…".
Item {
    id: root
    property LinkPreviewDraft draft: null
    // The preview was removed; the writing goes on in the field.
    signal dismissed()
    readonly property bool loadingForm: draft !== null && !draft.hasCard

    objectName: loadingForm ? "composer-link-preview-loading" : "composer-link-preview"
    implicitHeight: 48

    Rectangle {
        id: bar
        x: 8
        width: 2
        height: 36
        radius: 1
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.colors.accent
    }
    Rectangle {
        id: picture
        objectName: "composer-link-preview-image"
        visible: root.draft !== null && root.draft.hasCard && root.draft.imageUrl.length > 0
        x: bar.x + bar.width + 8
        width: 36
        height: 36
        radius: 6
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.colors.placeholderSurface
        clip: true
        Accessible.ignored: true
        Image {
            anchors.fill: parent
            source: picture.visible ? root.draft.imageUrl : ""
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(72, 72)
            visible: status === Image.Ready
        }
    }
    Column {
        id: lines
        x: picture.visible ? picture.x + picture.width + 10 : bar.x + bar.width + 10
        width: close.x - x - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Accessible.role: Accessible.StaticText
        Accessible.name: root.draft ? root.draft.accessibleText : ""
        AppText {
            objectName: "composer-link-preview-source"
            width: parent.width
            text: root.draft ? root.draft.source : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.colors.accent
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        AppText {
            objectName: "composer-link-preview-title"
            width: parent.width
            visible: text.length > 0
            text: root.draft ? root.draft.title : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.loadingForm ? Theme.colors.textMuted : Theme.colors.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
    CircleButton {
        id: close
        objectName: "composer-link-preview-close"
        x: root.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        size: 32
        glyph: 0xE1B2
        iconSize: 15
        iconColor: Theme.colors.textTertiary
        tooltip: "Убрать превью"
        // A click leaves the caret in the field; Tab still reaches the button.
        focusPolicy: Qt.TabFocus
        onClicked: {
            root.dismissed()
            if (root.draft)
                root.draft.dismiss()
        }
    }
}
