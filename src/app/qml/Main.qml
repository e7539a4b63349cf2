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

    // The page of the router's current location. Made once the stack has taken the loader in:
    // a page made before (the start's first page, when the stored sign-in is known by the time
    // the window is made) would lose the keyboard focus its field takes to the move.
    Loader {
        id: page
        objectName: "route-page"
        active: false
        Component.onCompleted: active = true
        source: App.router ? App.router.page : "qrc:/Quillora/qml/StartupPage.qml"
    }
    Binding {
        target: page.item
        property: "title"
        value: App.router ? App.router.screen : "StartupScreen"
        when: page.item !== null
    }
    // A workspace invite link offered over every route (below a group's invite offer). Made when
    // the first link is offered, and kept from then on: most runs never see one. The offers and
    // the overlay layer are named by address, not written out as components here: a component
    // written in this file is compiled with it, and so would be every type it uses (the invite
    // sheet, the toasts, the menus, the modal frame), before the first frame of any route.
    Loader {
        id: inviteOffer
        readonly property bool wanted: App.inviteOffer !== null && App.inviteOffer.visible
        anchors.fill: parent
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        source: "qrc:/Quillora/features/workspace/presentation/InviteOffer.qml"
    }
    Binding {
        target: inviteOffer.item
        property: "model"
        value: App.inviteOffer
        when: inviteOffer.item !== null
    }
    // A group invite link, above everything else. Made when the first one is offered, and kept.
    Loader {
        id: chatInviteOffer
        readonly property bool wanted: App.chatInviteOffer !== null && App.chatInviteOffer.shown
        anchors.fill: parent
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        source: "qrc:/Quillora/features/chats/presentation/ChatInviteOffer.qml"
    }
    Binding {
        target: chatInviteOffer.item
        property: "model"
        value: App.chatInviteOffer
        when: chatInviteOffer.item !== null
    }
    // The toasts, modals and menus of the window's overlay service: made when it is first asked
    // for one (the sign-in screen usually never does), and kept.
    Loader {
        id: overlays
        anchors.fill: parent
        z: 1000
        active: false
        Component.onCompleted: {
            if (Kit.overlays !== null
                    && (Kit.overlays.toasts.visible || Kit.overlays.requests.rowCount() > 0))
                active = true
        }
        // Made once the signal that asks for it has been delivered: a layer made while the
        // request's row is being announced would take that row in twice (its own first rows,
        // then the announcement).
        function make() { overlays.active = true }
        Connections {
            target: Kit.overlays ? Kit.overlays.toasts : null
            enabled: !overlays.active
            function onChanged() { Qt.callLater(overlays.make) }
        }
        Connections {
            target: Kit.overlays ? Kit.overlays.requests : null
            enabled: !overlays.active
            function onRowsInserted() { Qt.callLater(overlays.make) }
        }
        source: "qrc:/Quillora/ui/kit/qml/OverlayLayer.qml"
    }
}
