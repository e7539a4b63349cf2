import QtQuick
import Quillora

// The screen of one settings section, made with its own model: in the wide layout's detail
// pane (the screens then drop their back buttons) or as a page of the compact layout, where
// `closeRequested` takes the page off. "workspace" is the workspace switcher's page.
Item {
    id: root
    property string section: ""
    signal closeRequested()

    // The page stack's back (Escape, the mouse's back button) asks the shown screen first: the
    // profile holds it back while it has unsaved changes.
    function holdPop() {
        const screen = loader.item
        return screen !== null && typeof screen.holdPop === "function" && screen.holdPop()
    }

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
            closedByOwner: true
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
        ProfileScreen { focus: true }
    }
}
