import QtQuick
import Quillora

// One step of the sign-in screen, laid out from its view model: a 360 px column, centred and
// scrollable (24 px at the sides, 32 px above and below), with the step's head, fields, submit
// button, error box and links; in every step but the e-mail one a round back button at the top
// left, and in the code and details steps the top bar's title.
Item {
    id: page
    property LoginViewModel viewModel: null
    // What the fields blur behind them (the brand pattern of the page).
    property Item backdrop: null
    readonly property string step: viewModel ? viewModel.stepName : "email"
    readonly property color fieldFill: Qt.rgba(Theme.colors.mutedSurface.r, Theme.colors.mutedSurface.g,
                                               Theme.colors.mutedSurface.b, 0.72 * Theme.colors.mutedSurface.a)
    readonly property real topBar: step === "email" ? 0 : 56

    Flickable {
        id: flick
        objectName: "login-scroll"
        anchors.fill: parent
        anchors.topMargin: page.topBar
        contentWidth: width
        contentHeight: Math.max(height, column.height + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            objectName: "login-column"
            width: Math.min(360, page.width - 48)
            x: Math.round((flick.width - width) / 2)
            y: Math.max(32, Math.round((flick.height - height) / 2))
            spacing: 0

            LoginHeader {
                width: column.width
                showsLogo: page.viewModel.showsLogo
                subtitle: page.viewModel.subtitle
            }

            // ---- fields of the step (made for the step shown, so only its fields take focus)
            Loader {
                id: fields
                width: column.width
                sourceComponent: page.step === "email" ? emailFields
                               : page.step === "password" ? passwordFields
                               : page.step === "otp" ? otpFields
                               : page.step === "details" ? detailsFields
                               : resetFields
            }

            Item { width: 1; height: 16 }
            FlatButton {
                objectName: "login-submit"
                width: column.width
                label: page.viewModel.submitLabel
                busy: page.viewModel.busy
                hasAction: page.viewModel.canSubmit
                onClicked: page.viewModel.submit()
            }

            Item { width: 1; height: error.visible ? 12 : 0 }
            LoginErrorBox {
                id: error
                width: column.width
                message: page.viewModel.errorMessage
            }

            // ---- links
            Item { width: 1; height: forgot.visible || resend.visible ? 16 : 0 }
            // The links of the later steps, made only for the steps that show them.
            Loader {
                id: forgot
                active: page.viewModel.showsForgotPassword
                visible: active
                width: column.width
                sourceComponent: LoginLink {
                    objectName: "login-forgot"
                    text: "Забыли пароль?"
                    textStyle: Theme.typography.metaSecondary
                    font.underline: true
                    active: page.viewModel.linksEnabled
                    onActivated: page.viewModel.forgotPassword()
                }
            }
            Loader {
                id: resend
                active: page.viewModel.showsResend
                visible: active
                width: column.width
                sourceComponent: LoginLink {
                    objectName: "login-resend"
                    text: page.viewModel.resendLabel
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    active: page.viewModel.resendEnabled
                    onActivated: page.viewModel.resend()
                }
            }
        }
    }

    // ---- top bar of the steps after the e-mail one (made only for them)
    Loader {
        id: bar
        active: page.step !== "email"
        visible: active
        width: page.width
        height: page.topBar
        sourceComponent: Item {
            CircleButton {
                objectName: "login-back"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                tooltip: "Назад"
                glyph: 0xE048
                hasAction: page.viewModel.backEnabled
                onClicked: page.viewModel.back()
            }
            AppText {
                objectName: "login-top-title"
                visible: text.length > 0
                x: 60
                width: page.width - 120
                anchors.verticalCenter: parent.verticalCenter
                text: page.viewModel.topTitle
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Component {
        id: emailFields
        Column {
            spacing: 12
            TextFieldControl {
                objectName: "login-email"
                width: fields.width
                controller: page.viewModel.email
                hintText: "Почта"
                keyboardType: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                autofocus: true
                fillColor: page.fieldFill
                blurSigma: 12
                backdrop: page.backdrop
                onSubmitted: page.viewModel.submit()
            }
        }
    }
    Component {
        id: passwordFields
        Column {
            spacing: 12
            TextFieldControl {
                objectName: "login-password"
                width: fields.width
                controller: page.viewModel.password
                hintText: "Пароль"
                obscureText: true
                autofocus: true
                fillColor: page.fieldFill
                blurSigma: 12
                backdrop: page.backdrop
                onSubmitted: page.viewModel.submit()
            }
        }
    }
    Component {
        id: otpFields
        Column {
            spacing: 12
            OtpCodeField {
                objectName: "login-code"
                width: fields.width
                controller: page.viewModel.code
                hasError: page.viewModel.errorMessage.length > 0
                cellColor: page.fieldFill
                blurSigma: 12
                backdrop: page.backdrop
                onCompleted: page.viewModel.submit()
            }
        }
    }
    Component {
        id: detailsFields
        Column {
            spacing: 12
            TextFieldControl {
                objectName: "login-name"
                width: fields.width
                controller: page.viewModel.name
                hintText: "Ваше имя"
                autofocus: true
                fillColor: page.fieldFill
                blurSigma: 12
                backdrop: page.backdrop
            }
            LoginSecretField {
                objectName: "login-new-password"
                width: fields.width
                controller: page.viewModel.password
                hintText: "Придумайте пароль"
                shown: page.viewModel.passwordVisible
                toggleTooltip: page.viewModel.passwordToggleTooltip
                fillColor: page.fieldFill
                backdrop: page.backdrop
                onToggled: page.viewModel.togglePasswordVisible()
            }
            LoginSecretField {
                objectName: "login-repeat"
                width: fields.width
                controller: page.viewModel.repeat
                hintText: "Повторите пароль"
                shown: page.viewModel.confirmVisible
                toggleTooltip: page.viewModel.confirmToggleTooltip
                fillColor: page.fieldFill
                backdrop: page.backdrop
                onToggled: page.viewModel.toggleConfirmVisible()
                onSubmitted: page.viewModel.submit()
            }
        }
    }
    Component {
        id: resetFields
        Column {
            spacing: 12
            OtpCodeField {
                objectName: "login-code"
                width: fields.width
                controller: page.viewModel.code
                hasError: page.viewModel.errorMessage.length > 0
                cellColor: page.fieldFill
                blurSigma: 12
                backdrop: page.backdrop
                onCompleted: page.viewModel.submit()
            }
            LoginSecretField {
                objectName: "login-new-password"
                width: fields.width
                controller: page.viewModel.password
                hintText: "Новый пароль"
                shown: page.viewModel.passwordVisible
                toggleTooltip: page.viewModel.passwordToggleTooltip
                fillColor: page.fieldFill
                backdrop: page.backdrop
                onToggled: page.viewModel.togglePasswordVisible()
                onSubmitted: page.viewModel.submit()
            }
        }
    }
}
