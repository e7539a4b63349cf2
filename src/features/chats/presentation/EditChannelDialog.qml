import QtQuick
import Quillora

// The edit-group form as a 460 px dialog over its EditChannelViewModel (`model`): "Фото
// группы" with the photo box (the avatar 48 or the ready mark, the status line, "Изменить
// фото" or "Загружается…", "Удалить" in the danger colour) when there is an uploader, the
// title (focused on opening, at most 100) and the description (at most 500, 3 to 5 lines),
// then "Отмена" and "Сохранить", enabled with a title and no upload running. Enter in the
// title saves when enabled; Escape closes with nothing.
AppModal {
    id: dialog
    property EditChannelViewModel model: null

    objectName: "edit-channel-dialog"
    title: "Редактировать группу"
    maxWidth: 460
    bodyHeight: column.implicitHeight

    function save() {
        if (model && model.canSave)
            dialog.finished(model.result())
    }

    Column {
        id: column
        width: parent.width
        spacing: 16

        Column {
            width: parent.width
            spacing: 8
            visible: dialog.model !== null && dialog.model.hasUploader
            AppText {
                text: "Фото группы"
                font.pixelSize: 12
                color: Theme.colors.textSecondary
            }
            Rectangle {
                objectName: "edit-channel-photo"
                width: parent.width
                height: 80
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: Theme.colors.border
                AuthenticatedAvatar {
                    id: photo
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 48
                    avatarUrl: dialog.model ? dialog.model.avatarUrl : ""
                    name: dialog.model ? dialog.model.initialTitle : ""
                    showReadyMark: dialog.model !== null && dialog.model.uploaded
                }
                Column {
                    anchors.left: photo.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AppText {
                        objectName: "edit-channel-status"
                        width: parent.width
                        text: dialog.model ? dialog.model.statusLine : ""
                        font.pixelSize: 11
                        color: dialog.model && dialog.model.statusIsError ? Theme.colors.danger
                                                                          : Theme.colors.textMuted
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Row {
                        spacing: 4
                        TextButton {
                            objectName: "edit-channel-pick"
                            label: dialog.model && dialog.model.uploading ? "Загружается…" : "Изменить фото"
                            hasAction: dialog.model !== null && !dialog.model.uploading
                            onClicked: dialog.model.pickPhoto()
                        }
                        TextButton {
                            objectName: "edit-channel-remove"
                            visible: dialog.model !== null && dialog.model.hasPhoto && !dialog.model.uploading
                            label: "Удалить"
                            labelColor: Theme.colors.danger
                            onClicked: dialog.model.removePhoto()
                        }
                    }
                }
            }
        }
        TextFormFieldControl {
            id: titleField
            fieldKey: "edit-channel-title"
            width: parent.width
            label: "Название группы"
            hint: "Название группы"
            autofocus: true
            maxLength: dialog.model ? dialog.model.titleLimit : 100
            Component.onCompleted: if (dialog.model) controller.text = dialog.model.title
            onChanged: (text) => dialog.model.title = text
            onFieldSubmitted: dialog.save()
        }
        TextFormFieldControl {
            fieldKey: "edit-channel-description"
            width: parent.width
            label: "Описание"
            hint: "Расскажите, о чём эта группа"
            maxLength: dialog.model ? dialog.model.descriptionLimit : 500
            minLines: 3
            maxLines: 5
            Component.onCompleted: if (dialog.model) controller.text = dialog.model.description
            onChanged: (text) => dialog.model.description = text
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            FlatButton {
                objectName: "edit-channel-cancel"
                width: 120
                label: "Отмена"
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: dialog.finished(null)
            }
            FlatButton {
                objectName: "edit-channel-save"
                width: 140
                label: "Сохранить"
                hasAction: dialog.model !== null && dialog.model.canSave
                onClicked: dialog.save()
            }
        }
    }
}
