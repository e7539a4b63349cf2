import QtQuick
import Quillora

// The own profile's photo block, 104 across, centred above the fields: the staged file's local
// preview, or the stored picture (initials on the fixed blue without one, the ready mark while
// a photo is staged); the upload ring over it while uploading (the progress above 0, turning
// at 0); "Добавить фото" / "Заменить фото" and, with a photo, "Удалить" (both disabled while
// uploading); the photo error with "Попробовать снова", or the note of a change waiting for
// the save. `model` is a ProfileScreenModel.
Column {
    id: block
    property ProfileScreenModel model: null
    property color surface: Theme.colors.background
    readonly property Item firstButton: choose

    spacing: 8

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 104
        height: 104

        AuthenticatedAvatar {
            objectName: "profile-avatar-picture"
            visible: !preview.visible
            size: 104
            avatarUrl: block.model ? block.model.avatarUrl : ""
            initials: block.model ? block.model.initials : ""
            color: "#4F7BD9"
            showReadyMark: block.model !== null && block.model.staged
            Accessible.ignored: true
        }
        Item {
            id: preview
            objectName: "profile-avatar-preview"
            visible: block.model !== null && block.model.previewPath.length > 0
            anchors.fill: parent
            // A preview that cannot be shown gives the ready look.
            LocalAttachmentPreview {
                id: previewImage
                anchors.fill: parent
                source: preview.visible ? block.model.previewSource : ""
                fallback: AvatarReadyMark { size: 104 }
            }
            Rectangle {
                // Rounds the square preview: its corners in the screen's background.
                anchors.centerIn: parent
                width: parent.width + 60
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 30
                border.color: block.surface
            }
        }
        ProgressRing {
            objectName: "profile-avatar-progress"
            visible: block.model !== null && block.model.uploading
            anchors.fill: parent
            anchors.margins: -4
            strokeWidth: 3
            color: Theme.colors.accent
            sweep: block.model && block.model.uploadProgress > 0 ? block.model.uploadProgress * 360
                                                                 : 90
            RotationAnimator on rotation {
                from: 0; to: 360; duration: 1333
                loops: Animation.Infinite
                running: block.model !== null && block.model.uploading
                         && block.model.uploadProgress <= 0
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        TextButton {
            id: choose
            objectName: "profile-avatar-choose"
            label: block.model ? block.model.chooseLabel : ""
            hasAction: block.model !== null && !block.model.uploading
            onClicked: block.model.choosePhoto()
        }
        TextButton {
            id: remove
            objectName: "profile-avatar-remove"
            visible: block.model !== null && block.model.removable
            label: "Удалить"
            labelColor: Theme.colors.danger
            hasAction: block.model !== null && !block.model.uploading
            onClicked: block.model.removePhoto()
        }
    }

    AppText {
        objectName: "profile-avatar-error"
        visible: text.length > 0
        width: Math.min(block.width, 320)
        anchors.horizontalCenter: parent.horizontalCenter
        text: block.model ? block.model.photoError : ""
        textStyle: Theme.typography.labelMedium
        color: Theme.colors.danger
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    TextButton {
        objectName: "profile-avatar-retry"
        visible: block.model !== null && block.model.photoError.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        label: "Попробовать снова"
        hasAction: block.model !== null && !block.model.uploading
        onClicked: block.model.choosePhoto()
    }
    AppText {
        objectName: "profile-avatar-pending"
        visible: text.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        text: block.model ? block.model.pendingNote : ""
        textStyle: Theme.typography.labelMedium
        color: Theme.colors.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
