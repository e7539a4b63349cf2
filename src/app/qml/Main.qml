import QtQuick
import Quillora
import QtQuick.Window

Window {
    id: root
    width: 1280
    height: 720
    visible: true
    title: "Quillora"
    color: Theme.colors.background

    // The route's page with the pages pushed over it.
    PageStackView {
        objectName: "page-stack"
        anchors.fill: parent
        initialItem: page
    }

    // The page of the router's current location.
    Loader {
        id: page
        objectName: "route-page"
        source: App.router ? App.router.page : "qrc:/Quillora/qml/StartupPage.qml"
    }
    Binding {
        target: page.item
        property: "title"
        value: App.router ? App.router.screen : "StartupScreen"
        when: page.item !== null
    }
    // A workspace invite link offered over every route (below a group's invite offer).
    InviteOffer {
        anchors.fill: parent
        model: App.inviteOffer
    }
    // A group invite link, above everything else (a zero-size item while there is none).
    ChatInviteOffer {
        model: App.chatInviteOffer
    }
    OverlayLayer {
        anchors.fill: parent
    }
}
