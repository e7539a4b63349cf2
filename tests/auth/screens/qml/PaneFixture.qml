import QtQuick
import Quillora

// The change-password screen inside the wide layout's detail pane.
Rectangle {
    id: root
    property ChangePasswordViewModel viewModel: null
    color: Theme.colors.background
    width: 1280
    height: 720

    DetailPane {
        x: 300
        width: root.width - 300
        height: root.height
        ChangePasswordScreen {
            anchors.fill: parent
            viewModel: root.viewModel
        }
    }
}
