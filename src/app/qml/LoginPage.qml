import QtQuick
import Quillora

// The sign-in route: the sign-in screen over a model made for this showing alone. The page owns
// it, so leaving the route and coming back starts again with empty inputs.
LoginScreen {
    id: page
    property string title: ""

    viewModel: App.newLogin(page)
}
