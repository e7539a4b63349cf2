import QtQuick
import Quillora

// The gazebo editor as a dialog (a window of 600 or more): the heading, the form 420 wide,
// scrolling when tall, "Отмена" and the filled "Сохранить" ("Сохранение…" while saving; both
// disabled then). Escape closes it unless it saves. Closes with `finished` once the model is
// closed (a save went through, or "Отмена").
AppModal {
    id: dialog
    property GazeboEditorModel model: null

    objectName: "gazebo-editor"
    title: model ? model.heading : ""
    maxWidth: 420 + 40
    bodyHeight: column.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Connections {
        target: dialog.model
        function onClosed() { dialog.finished(null) }
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (dialog.model) dialog.model.cancel()
    }
    onDismissed: if (model) model.cancel()

    Column {
        id: column
        width: parent.width
        spacing: 20
        GazeboEditorForm {
            id: form
            width: parent.width
            model: dialog.model
            nextAfterSwitch: cancel
        }
        Flow {
            width: parent.width
            layoutDirection: Qt.RightToLeft
            spacing: 8
            FlatButton {
                id: save
                objectName: "gazebo-editor-save"
                width: Math.max(120, implicitWidth)
                label: dialog.model ? dialog.model.saveLabel : "Сохранить"
                hasAction: dialog.model ? !dialog.model.saving : false
                activeFocusOnTab: true
                onClicked: dialog.model.save()
            }
            TextButton {
                id: cancel
                objectName: "gazebo-editor-cancel"
                label: "Отмена"
                hasAction: dialog.model ? !dialog.model.saving : false
                activeFocusOnTab: true
                KeyNavigation.tab: save
                onClicked: dialog.model.cancel()
            }
        }
    }
}
