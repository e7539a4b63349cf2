import QtQuick
import Quillora

// "Уведомления": the navigation bar (a back button only outside a detail pane) and one rounded
// surface with the switch "Звуки в приложении" over the sound settings; without them the
// switch shows on and is disabled.
Rectangle {
    id: page
    property var model: null
    property bool inDetailPane: false
    signal closeRequested()

    objectName: "notifications-page"
    color: Theme.colors.settingsBackground
    implicitWidth: 480
    implicitHeight: 800

    function findPane() { inDetailPane = Kit.detailPaneOf(page) !== null }
    onParentChanged: findPane()
    Component.onCompleted: findPane()
    Keys.onEscapePressed: if (!page.inDetailPane) page.closeRequested()

    AppNavBarLayer {
        anchors.fill: parent
        bar: AppNavBar {
            title: "Уведомления"
            alignLeading: true
            backdropColor: Theme.colors.settingsBackground
            leading: page.inDetailPane ? null : backComponent
        }
        body: AppScrollbar {
            topPadding: 58
            Flickable {
                id: flick
                anchors.fill: parent
                contentWidth: width
                contentHeight: surface.height + 58 + 16 + 32
                boundsBehavior: Flickable.StopAtBounds
                FlatSurface {
                    id: surface
                    width: Math.min(flick.width - 32, 720)
                    x: Math.round((flick.width - width) / 2)
                    y: 58 + 16
                    height: sounds.implicitHeight + 8
                    radius: 16
                    color: Theme.colors.cardSurface
                    SoundSwitchRow {
                        id: sounds
                        objectName: "sounds-in-app"
                        y: 4
                        width: parent.width
                        focus: true
                        title: "Звуки в приложении"
                        subtitle: "Короткий сигнал, когда сообщение отправлено и когда пришло новое"
                        enabled: page.model !== null && page.model.available
                        on: page.model ? page.model.enabled : true
                        onToggled: (on) => page.model.toggle(on)
                    }
                }
            }
        }
    }
    Component {
        id: backComponent
        CircleButton {
            tooltip: "Назад"
            glyph: 0xE048
            size: 40
            onClicked: page.closeRequested()
        }
    }
}
