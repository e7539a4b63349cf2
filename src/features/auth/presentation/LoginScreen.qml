import QtQuick
import Quillora

// The sign-in screen of a person who is not signed in, laid out from its LoginViewModel. The
// e-mail step lies over the brand pattern; every later step lies in a swipe-back page over a
// still picture of the e-mail step, keyed by the step so that each step slides in. Dragging the
// page away from the left edge (24 px), the back button and the platform's back request all
// return to the e-mail step. When the screen goes it disposes the view model, which clears every
// input and stops the countdown.
//
//     LoginScreen { anchors.fill: parent; viewModel: root.login }
Rectangle {
    id: screen
    property LoginViewModel viewModel: null
    readonly property string step: viewModel ? viewModel.stepName : "email"

    objectName: "login-screen"
    color: Theme.colors.background
    // Clipped to itself (it fills the window, so nothing drawn changes): its fill is then drawn
    // with the pipeline state (a scissor) of the pattern's own fill in the clipping views below.
    clip: true
    implicitWidth: 1280
    implicitHeight: 720

    // A new page for every step after the e-mail one.
    onStepChanged: showStep()
    function showStep() {
        stepLoader.active = false
        stepLoader.active = screen.viewModel !== null && screen.step !== "email"
    }
    Component.onCompleted: showStep()
    Component.onDestruction: if (viewModel) viewModel.dispose()

    Loader {
        id: emailLoader
        anchors.fill: parent
        active: screen.viewModel !== null && screen.step === "email"
        sourceComponent: PatternBackground {
            id: emailPattern
            brand: true
            LoginStepPage {
                anchors.fill: parent
                viewModel: screen.viewModel
                backdrop: emailPattern.backdrop
            }
        }
    }
    Loader {
        id: stepLoader
        objectName: "login-step-loader"
        anchors.fill: parent
        active: false
        sourceComponent: SwipeBack {
            objectName: "login-swipe"
            controller: screen.viewModel.swipe
            edgeWidth: 24
            background: LoginEmailPreview {
                width: screen.width
                height: screen.height
            }
            onBack: screen.viewModel.restart()

            PatternBackground {
                id: stepPattern
                anchors.fill: parent
                brand: true
                LoginStepPage {
                    anchors.fill: parent
                    viewModel: screen.viewModel
                    backdrop: stepPattern.backdrop
                }
            }
        }
    }
}
