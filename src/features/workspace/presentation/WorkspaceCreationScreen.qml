import QtQuick
import Quillora

// The creation of a workspace, laid out from its WorkspaceCreationModel (`form`): the
// navigation bar "Новое пространство" with "Назад" and the confirm button (enabled while the
// form is ready, a spinner while busy), then centred at most 720 wide the name field
// ("Название компании", focused, at most 120 characters; Enter creates) and the error line.
// Shown at "/workspace/create" above the onboarding gate (`form` from the App), or pushed by
// the switcher with its own form.
Rectangle {
    id: screen
    property string title: ""
    property var form: null
    // The route's page asks the App for a form it owns.
    readonly property var model: form ? form : (ownForm ? ownForm : null)
    property var ownForm: null
    signal closeRequested()

    objectName: "workspace-creation-screen"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720
    Component.onCompleted: {
        if (!form)
            ownForm = App.newWorkspaceCreation(screen)
        name.input.forceActiveFocus()
    }
    // A page stack gives the focus to the page itself: the field takes it on.
    onActiveFocusChanged: if (activeFocus) name.input.forceActiveFocus()
    Keys.onEscapePressed: back()
    function back() { if (screen.model) screen.model.back() }

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Новое пространство"
            centerTitle: true
            alignLeading: true
            alignTrailing: true
            leading: backButton
            trailing: createButton
        }
        body: Item {
            Column {
                id: column
                width: Math.min(720, parent.width - 32)
                x: Math.round((parent.width - width) / 2)
                y: 58 + 20
                spacing: 8
                TextFieldControl {
                    id: name
                    objectName: "onboarding-name"
                    width: column.width
                    hintText: "Название компании"
                    maxLength: screen.model ? screen.model.maxLength : 120
                    onChanged: (text) => { if (screen.model) screen.model.name = text }
                    onSubmitted: if (screen.model) screen.model.create()
                }
                AppText {
                    objectName: "onboarding-error"
                    visible: !!screen.model && screen.model.error.length > 0
                    width: column.width
                    text: screen.model ? screen.model.error : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.colors.danger
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }
    }
    Component {
        id: backButton
        CircleButton {
            objectName: "onboarding-create-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: screen.back()
        }
    }
    Component {
        id: createButton
        CircleButton {
            objectName: "onboarding-create"
            size: 40
            tooltip: "Создать пространство"
            glyph: 0xE06C
            busy: screen.model ? screen.model.busy : false
            hasAction: screen.model ? screen.model.ready : false
            onClicked: screen.model.create()
        }
    }
}
