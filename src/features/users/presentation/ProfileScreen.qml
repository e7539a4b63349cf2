import QtQuick
import Quillora

// The own profile screen ("profile-screen"), laid out from its ProfileScreenModel: the bar
// "Профиль" (as a page: back on the left, save on the right; inside a detail pane neither),
// then a scrolling column at most 720 wide: the spinner before the first profile, the failure
// block with "Попробовать снова", or the form: the photo block, the four fields, the e-mail
// block and, inside a detail pane, "Сохранить" under the form.
//
// Without a model given, it makes its own over the application's profile store (a page pushed
// on the window's page stack, or the settings' detail pane). Esc and the bar's back go through the leave guard; the page
// stack asks `holdPop()` before it takes the page off.
Rectangle {
    id: screen
    // Made over the application's profile store unless one is given.
    property ProfileScreenModel model: App.newProfile(screen)
    property bool inDetailPane: false
    readonly property bool ready: model !== null && model.body === "form"

    objectName: "profile-screen"
    color: Theme.colors.background
    implicitWidth: 720
    implicitHeight: 800
    Accessible.role: Accessible.Pane
    Accessible.name: "Профиль"

    // The page stack's back (Escape, the mouse's back button): true holds the pop back.
    function holdPop() { return model !== null && model.holdPop() }

    function findPane() { inDetailPane = Kit.detailPaneOf(screen) !== null }
    onParentChanged: findPane()
    Component.onCompleted: findPane()
    Component.onDestruction: if (model) model.dispose()
    Binding {
        target: screen.model
        property: "inDetailPane"
        value: screen.inDetailPane
        when: screen.model !== null
    }
    Keys.onEscapePressed: (event) => {
        // Inside a pane the pane's owner decides; as a page the guard does.
        event.accepted = !screen.inDetailPane && screen.model !== null
        if (event.accepted)
            screen.model.back()
    }

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Профиль"
            alignLeading: true
            alignTrailing: true
            leading: screen.inDetailPane ? null : backButton
            trailing: screen.inDetailPane || !screen.ready ? null : saveButton
        }
        body: AppScrollbar {
            topPadding: 58
            Flickable {
                id: flick
                objectName: "profile-scroll"
                anchors.fill: parent
                contentWidth: width
                contentHeight: Math.max(height, column.height + 58 + 24 + 32)
                boundsBehavior: Flickable.StopAtBounds

                ProgressSpinner {
                    objectName: "profile-loading"
                    visible: screen.model !== null && screen.model.body === "loading"
                    x: Math.round((flick.width - width) / 2)
                    y: Math.round((flick.height - height) / 2)
                    width: 28
                    height: 28
                    strokeWidth: 3
                }

                Column {
                    id: failure
                    visible: screen.model !== null && screen.model.body === "failed"
                    width: Math.min(360, flick.width - 32)
                    x: Math.round((flick.width - width) / 2)
                    y: Math.round((flick.height - height) / 2)
                    spacing: 12
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        glyph: 0xE077 // circle-alert
                        size: 28
                        color: Theme.colors.textMuted
                    }
                    AppText {
                        objectName: "profile-error"
                        width: parent.width
                        text: screen.model ? screen.model.loadError : ""
                        textStyle: Theme.typography.bodyMedium
                        color: Theme.colors.textSecondary
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    FlatButton {
                        objectName: "profile-retry"
                        width: parent.width
                        label: "Попробовать снова"
                        onClicked: screen.model.retryLoad()
                    }
                }

                Column {
                    id: column
                    visible: screen.ready
                    width: Math.min(720, flick.width - 32)
                    x: Math.round((flick.width - width) / 2)
                    y: 58 + 24
                    spacing: 16

                    // The photo block's place: the block itself comes after the fields in
                    // the tree, so Tab runs through the fields first.
                    Item {
                        width: column.width
                        height: avatar.height
                    }
                    TextFormFieldControl {
                        id: firstName
                        width: column.width
                        fieldKey: "profile-first-name"
                        errorKey: "profile-first-name-error"
                        label: "Имя"
                        hint: "Как к вам обращаться"
                        required: true
                        controller: screen.model ? screen.model.firstName : idleField
                        counter: screen.model ? screen.model.firstNameCounter : ""
                        errorText: screen.model ? screen.model.firstNameError : ""
                        onFieldSubmitted: lastName.focusEditor()
                    }
                    TextFormFieldControl {
                        id: lastName
                        width: column.width
                        fieldKey: "profile-last-name"
                        errorKey: "profile-last-name-error"
                        label: "Фамилия"
                        hint: "Необязательно"
                        controller: screen.model ? screen.model.lastName : idleField
                        counter: screen.model ? screen.model.lastNameCounter : ""
                        errorText: screen.model ? screen.model.lastNameError : ""
                        onFieldSubmitted: jobTitle.focusEditor()
                    }
                    TextFormFieldControl {
                        id: jobTitle
                        width: column.width
                        fieldKey: "profile-job-title"
                        errorKey: "profile-job-title-error"
                        label: "Должность"
                        hint: "Необязательно"
                        controller: screen.model ? screen.model.jobTitle : idleField
                        counter: screen.model ? screen.model.jobTitleCounter : ""
                        errorText: screen.model ? screen.model.jobTitleError : ""
                        onFieldSubmitted: about.focusEditor()
                    }
                    TextFormFieldControl {
                        id: about
                        width: column.width
                        fieldKey: "profile-about"
                        errorKey: "profile-about-error"
                        label: "О себе"
                        hint: "Чем занимаетесь, где вас найти"
                        minLines: 3
                        maxLines: 5
                        controller: screen.model ? screen.model.about : idleField
                        counter: screen.model ? screen.model.aboutCounter : ""
                        errorText: screen.model ? screen.model.aboutError : ""
                    }
                    Column {
                        objectName: "profile-email-block"
                        visible: screen.model !== null && screen.model.email.length > 0
                        width: column.width
                        spacing: 4
                        AppText {
                            text: "Почта"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.colors.textSecondary
                        }
                        TextEdit {
                            objectName: "profile-email"
                            width: parent.width
                            text: screen.model ? screen.model.email : ""
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            color: Theme.colors.textPrimary
                            selectionColor: Theme.colors.accentSoft
                            selectedTextColor: Theme.colors.textPrimary
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            wrapMode: TextEdit.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        AppText {
                            width: parent.width
                            text: "Почта меняется вместе с аккаунтом, а не здесь."
                            textStyle: Theme.typography.labelMedium
                            color: Theme.colors.textTertiary
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    // The pane's save button's place (it follows the photo block in Tab order).
                    Item {
                        id: paneSaveSlot
                        visible: screen.inDetailPane
                        width: column.width
                        height: paneSave.height
                    }
                }
                ProfileAvatarBlock {
                    id: avatar
                    visible: screen.ready
                    x: column.x + Math.round((column.width - width) / 2)
                    y: column.y
                    width: Math.min(column.width, Math.max(implicitWidth, 240))
                    model: screen.model
                    surface: screen.color
                }
                // A control reached with the keyboard below the fold (the pane's "Сохранить")
                // scrolls into view.
                FocusInView {
                    flickable: flick
                    topInset: 58
                }
                FlatButton {
                    id: paneSave
                    objectName: "profile-save"
                    visible: screen.ready && screen.inDetailPane
                    x: column.x + column.width - width
                    y: column.y + paneSaveSlot.y
                    width: Math.max(160, implicitWidth)
                    label: "Сохранить"
                    hasAction: screen.model !== null && screen.model.savable
                    busy: screen.model !== null && screen.model.saving
                    onClicked: screen.model.save()
                }
            }
        }
    }

    // What the fields hold while there is no model (nothing is shown then).
    TextEditingController { id: idleField }

    Component {
        id: backButton
        CircleButton {
            objectName: "profile-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048 // arrow-left
            onClicked: screen.model.back()
        }
    }
    Component {
        id: saveButton
        CircleButton {
            objectName: "profile-save"
            size: 40
            tooltip: "Сохранить"
            glyph: 0xE06C // check
            hasAction: screen.model !== null && screen.model.savable
            busy: screen.model !== null && screen.model.saving
            onClicked: screen.model.save()
        }
    }
}
