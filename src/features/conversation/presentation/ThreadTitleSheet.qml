import QtQuick
import Quillora

// The sheet that asks for a thread's title: the heading, the description when there is one,
// the title field ("Название ветки", at most 80 code points, focused at once) and the confirm
// button, enabled while the form is ready. Enter in the field confirms when ready; Escape or a
// tap outside closes the sheet without an answer. It closes with the trimmed title.
Item {
    id: sheet
    property string heading: ""
    property string description: ""
    property string confirmLabel: ""
    property string keyStem: ""
    property bool mustChange: false
    property string initial: ""
    signal finished(var result)

    objectName: keyStem + "-sheet"
    implicitWidth: 560
    implicitHeight: column.implicitHeight + 40
    Accessible.role: Accessible.Dialog
    Accessible.name: heading

    ThreadTitleForm {
        id: form
        mustChange: sheet.mustChange
        initial: sheet.initial
        text: field.controller.text
    }
    function submit() {
        if (form.ready)
            sheet.finished(form.answer())
    }
    Component.onCompleted: {
        field.controller.text = sheet.initial
        field.input.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -20
        radius: 20
        color: Theme.colors.menuSurface
        border.width: 1
        border.color: Theme.colors.border
    }
    Column {
        id: column
        x: 20
        y: 20
        width: sheet.width - 40
        spacing: 12
        AppText {
            width: parent.width
            text: sheet.heading
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.colors.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppText {
            width: parent.width
            visible: sheet.description.length > 0
            text: sheet.description
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TextFieldControl {
            id: field
            objectName: sheet.keyStem + "-title"
            width: parent.width
            hintText: "Название ветки"
            inputFilters: [CodePointLimit { maxCodePoints: form.limit }]
            onSubmitted: sheet.submit()
            KeyNavigation.tab: confirm
        }
        Item { width: 1; height: 4 }
        FlatButton {
            id: confirm
            objectName: "confirm-" + sheet.keyStem
            width: parent.width
            label: sheet.confirmLabel
            hasAction: form.ready
            onClicked: sheet.submit()
        }
    }
}
