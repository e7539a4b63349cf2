import QtQuick
import Quillora

// The screen of one settings section, made with its own model: in the wide layout's detail
// pane (the screens then drop their back buttons) or as a page of the compact layout, where
// `closeRequested` takes the page off. "workspace" is the workspace switcher's page. Screens
// of other work show the placeholder page under their type name.
Item {
    id: root
    property string section: ""
    signal closeRequested()

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: root.section === "password" ? password
                       : root.section === "notifications" ? notifications
                       : root.section === "appearance" ? appearance
                       : root.section === "members" ? members
                       : root.section === "workspace" ? switcher
                       : root.section === "profile" ? profile
                       : null
    }

    Component {
        id: password
        ChangePasswordScreen {
            id: screen
            viewModel: App.newChangePassword(screen)
            onCloseRequested: root.closeRequested()
        }
    }
    Component {
        id: notifications
        NotificationsPage {
            id: screen
            focus: true
            model: App.newNotificationsPage(screen)
            onCloseRequested: root.closeRequested()
        }
    }
    Component {
        id: appearance
        AppearancePage {
            focus: true
            backButton: Kit.detailPaneOf(root) === null
            onBack: root.closeRequested()
        }
    }
    Component {
        id: members
        WorkspaceMembersScreen {
            id: screen
            model: App.newWorkspaceMembers(screen, Kit.detailPaneOf(root) !== null)
            onCloseRequested: root.closeRequested()
        }
    }
    Component {
        id: switcher
        WorkspaceSwitcherScreen {
            id: screen
            focus: true
            model: App.newWorkspaceSwitcher(screen)
            onCloseRequested: root.closeRequested()
        }
    }
    Component {
        id: profile
        HomePlaceholderPane {
            screen: "ProfileScreen"
            closable: Kit.detailPaneOf(root) === null
            backArrow: true
            onClosed: root.closeRequested()
        }
    }
}
