import QtQuick
import Quillora

// The change-password screen, laid out from its ChangePasswordViewModel: the navigation bar
// "Пароль" (with a back button unless it lies in a detail pane), then a scrolling column at most
// 720 px wide: the current, new and repeated password, the error box, the note on other devices
// and the button. `closeRequested` asks the owner to close the screen (after a change, or by
// the back button of a page).
//
//     ChangePasswordScreen { viewModel: settings.changePassword; onCloseRequested: pages.pop() }
Rectangle {
    id: screen
    property ChangePasswordViewModel viewModel: null
    property bool inDetailPane: false
    signal closeRequested()

    objectName: "change-password-screen"
    color: Theme.colors.background
    implicitWidth: 480
    implicitHeight: 800

    function findPane() { inDetailPane = Kit.detailPaneOf(screen) !== null }
    onParentChanged: findPane()
    Component.onCompleted: findPane()
    Binding { target: screen.viewModel; property: "inDetailPane"; value: screen.inDetailPane; when: screen.viewModel !== null }
    Connections {
        target: screen.viewModel
        function onCloseRequested() { screen.closeRequested() }
    }

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Пароль"
            alignLeading: true
            leading: screen.inDetailPane ? null : backButton
        }
        body: AppScrollbar {
            topPadding: 58
            Flickable {
                id: flick
                objectName: "change-password-scroll"
                anchors.fill: parent
                contentWidth: width
                contentHeight: column.height + 58 + 20 + 32
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: column
                    width: Math.min(720, flick.width - 32)
                    x: Math.round((flick.width - width) / 2)
                    y: 58 + 20
                    spacing: 16

                    ChangePasswordField {
                        id: current
                        objectName: "change-password-current"
                        width: column.width
                        label: "Текущий пароль"
                        autofocus: true
                        hint: "Тот, с которым вы вошли"
                        controller: screen.viewModel.current
                        message: screen.viewModel.currentMessage
                        onSubmitted: fresh.input.forceActiveFocus()
                    }
                    ChangePasswordField {
                        id: fresh
                        objectName: "change-password-new"
                        width: column.width
                        label: "Новый пароль"
                        hint: "Придумайте новый"
                        controller: screen.viewModel.newPassword
                        message: screen.viewModel.newMessage
                        onSubmitted: repeat.input.forceActiveFocus()
                    }
                    ChangePasswordField {
                        id: repeat
                        objectName: "change-password-repeat"
                        width: column.width
                        label: "Ещё раз"
                        hint: "Повторите новый пароль"
                        controller: screen.viewModel.repeat
                        message: screen.viewModel.repeatMessage
                        onSubmitted: screen.viewModel.submit()
                    }
                    Rectangle {
                        objectName: "change-password-error"
                        visible: screen.viewModel.error.length > 0
                        width: column.width
                        height: errorText.implicitHeight + 24
                        radius: 12
                        color: Qt.rgba(Theme.colors.danger.r, Theme.colors.danger.g, Theme.colors.danger.b, 0.12)
                        AppText {
                            id: errorText
                            x: 12
                            y: 12
                            width: parent.width - 24
                            text: screen.viewModel.error
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                            font.pixelSize: 13
                            color: Theme.colors.danger
                            wrapMode: Text.Wrap
                        }
                    }
                    Row {
                        width: column.width
                        spacing: 8
                        Icon { glyph: 0xE0F9; size: 16; color: Theme.colors.textTertiary }
                        AppText {
                            width: column.width - 24
                            text: "После смены остальные ваши устройства выйдут из аккаунта. Это устройство останется в нём."
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            font.pixelSize: 13
                            color: Theme.colors.textTertiary
                            wrapMode: Text.Wrap
                            verticalAlignment: Text.AlignTop
                        }
                    }
                    FlatButton {
                        objectName: "change-password-submit"
                        width: column.width
                        label: screen.viewModel.submitLabel
                        hasAction: screen.viewModel.ready
                        onClicked: screen.viewModel.submit()
                    }
                }
            }
        }
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "change-password-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            onClicked: screen.closeRequested()
        }
    }
    Component.onDestruction: if (viewModel) viewModel.dispose()
}
