import QtQuick
import Quillora

// The list of the workspace's persistent voice gazebos, laid out from its GazebosScreenModel:
// the navigation bar "Беседки" (with the round create button of a manager), then a progress
// indicator, the failure or empty message, or the list. A row shows its marker (volume off,
// volume up, or "zZ"), the title, the compact recording status on the selected row, and the
// presence strip or "Отключена". A click selects an active gazebo; a right click, a press and
// hold, the menu key or Shift+F10 open a manager's row menu.
//
//     GazebosScreen { model: App.newGazebosScreen(home, owner, besideCall) }
Rectangle {
    id: screen
    property GazebosScreenModel model: null

    objectName: "gazebos-screen"
    color: Theme.colors.background
    implicitWidth: 480
    implicitHeight: 720

    Binding {
        target: screen.model
        property: "windowWidth"
        value: screen.Window.window ? screen.Window.window.width : screen.width
        when: screen.model !== null
    }

    AppNavBarLayer {
        id: layer
        anchors.fill: parent
        bar: AppNavBar {
            id: navBar
            title: screen.model ? screen.model.title : ""
            alignTrailing: true
            trailing: screen.model && screen.model.canManage ? createButton : null
        }
        body: Item {
            Loader {
                anchors.fill: parent
                anchors.topMargin: body.state === "list" ? 0 : navBar.extent
                id: body
                readonly property string state: screen.model ? screen.model.body : "loading"
                sourceComponent: state === "loading" ? loadingBody
                                 : state === "failed" ? failedBody
                                 : state === "empty" ? emptyBody : listBody
            }
        }
    }

    Component {
        id: createButton
        CircleButton {
            objectName: "create-gazebo"
            size: 40
            tooltip: "Создать беседку"
            glyph: 0xE13D // plus
            activeFocusOnTab: true
            onClicked: screen.model.createGazebo()
        }
    }

    Component {
        id: loadingBody
        Item {
            ProgressSpinner {
                objectName: "gazebos-loading"
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: failedBody
        GazeboStateMessage {
            objectName: "gazebos-failed"
            glyph: 0xE08D // cloud-off
            title: "Беседки недоступны"
            message: screen.model ? screen.model.errorText : ""
            actionLabel: "Повторить"
            actionGlyph: 0xE145 // refresh-cw
            onAction: screen.model.retry()
        }
    }

    Component {
        id: emptyBody
        GazeboStateMessage {
            objectName: "gazebos-empty"
            glyph: 0xE40D // messages-square
            title: "Пока нет беседок"
            message: "Здесь появятся постоянные голосовые беседки рабочего пространства."
        }
    }

    Component {
        id: listBody
        AppScrollbar {
            objectName: "gazebo-list-scrollbar"
            topPadding: navBar.extent
            ListView {
                id: list
                objectName: "gazebo-list"
                anchors.fill: parent
                clip: true
                reuseItems: true
                model: screen.model ? screen.model.rows : null
                spacing: 12
                topMargin: 12 + navBar.extent
                bottomMargin: 32
                leftMargin: 12
                rightMargin: 12
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "Беседки"
                delegate: GazeboRow {
                    width: list.width - 24
                    screenModel: screen.model
                    recording: selected && screen.model ? screen.model.recording : null
                }
            }
        }
    }
}
