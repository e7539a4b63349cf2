import QtQuick
import Quillora

// The fields of the gazebo editor, from its GazeboEditorModel: "Название" (focused at the
// start, at most 80), "Описание (необязательно)" (at most 500, up to 3 lines), "Позиция",
// "Максимум участников", 8 apart, then the switch "Демонстрация экрана" and the error text
// of the last save. Enter in a one-line field saves.
Column {
    id: form
    property GazeboEditorModel model: null
    readonly property Item firstField: titleField.editorItem
    readonly property Item lastField: sharingSwitch
    property Item nextAfterSwitch: null

    spacing: 8

    function focusTitle() { titleField.focusEditor() }

    TextFormFieldControl {
        id: titleField
        width: form.width
        fieldKey: "gazebo-title"
        label: "Название"
        autofocus: true
        maxLength: 80
        errorText: form.model ? form.model.titleError : ""
        Component.onCompleted: controller.text = form.model ? form.model.title : ""
        onChanged: (text) => { if (form.model) form.model.title = text }
        onFieldSubmitted: form.model.save()
    }
    TextFormFieldControl {
        id: descriptionField
        width: form.width
        fieldKey: "gazebo-description"
        label: "Описание (необязательно)"
        maxLength: 500
        minLines: 1
        maxLines: 3
        Component.onCompleted: controller.text = form.model ? form.model.description : ""
        onChanged: (text) => { if (form.model) form.model.description = text }
    }
    TextFormFieldControl {
        id: positionField
        width: form.width
        fieldKey: "gazebo-position"
        label: "Позиция"
        keyboardType: Qt.ImhDigitsOnly
        errorText: form.model ? form.model.positionError : ""
        Component.onCompleted: controller.text = form.model ? form.model.position : ""
        onChanged: (text) => { if (form.model) form.model.position = text }
        onFieldSubmitted: form.model.save()
    }
    TextFormFieldControl {
        id: maximumField
        width: form.width
        fieldKey: "gazebo-max"
        label: "Максимум участников"
        keyboardType: Qt.ImhDigitsOnly
        errorText: form.model ? form.model.maximumError : ""
        Component.onCompleted: controller.text = form.model ? form.model.maximum : ""
        onChanged: (text) => { if (form.model) form.model.maximum = text }
        onFieldSubmitted: form.model.save()
    }
    GazeboSwitchRow {
        id: sharingSwitch
        width: form.width
        objectName: "gazebo-screen-sharing-enabled"
        title: "Демонстрация экрана"
        subtitle: "Разрешить участникам показывать экран или окно"
        checked: form.model ? form.model.screenSharingEnabled : false
        enabled: form.model ? !form.model.saving : false
        onToggled: form.model.screenSharingEnabled = !form.model.screenSharingEnabled
        KeyNavigation.tab: form.nextAfterSwitch
    }
    AppText {
        objectName: "gazebo-error"
        width: form.width
        visible: text.length > 0
        text: form.model ? form.model.error : ""
        textFormat: Text.PlainText
        color: Theme.colors.danger
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
