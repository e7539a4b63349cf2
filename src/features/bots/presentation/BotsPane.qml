import QtQuick
import Quillora

// The bots of the workspace, laid out from its BotsPaneViewModel: the header "Боты" with
// "Добавить" (disabled while busy), the subtitle, and the body: a ring on the first load, the
// empty state with "Создать бота", the cards, or the error with "Попробовать снова".
Rectangle {
    id: pane
    property var model: App.newBotsPane(pane)
    readonly property bool busy: model !== null && model.busy
    readonly property bool settled: model !== null && model.settled
    readonly property string body: model ? model.body : "empty"

    objectName: "bots-pane"
    color: Theme.colors.background
    implicitWidth: 1280
    implicitHeight: 720
    Component.onCompleted: if (model) model.refresh()

    Item {
        id: column
        y: 20
        width: Math.min(parent.width - 48, 880)
        height: parent.height - 20
        anchors.horizontalCenter: parent.horizontalCenter

        Item {
            id: header
            width: parent.width
            height: 48
            AppText {
                anchors.left: parent.left
                anchors.right: add.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Боты"
                font.pixelSize: 28
                font.weight: Font.Bold
                color: Theme.colors.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            FlatButton {
                id: add
                objectName: "bots-add"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(140, implicitWidth)
                label: "Добавить"
                glyph: 0xE13D
                hasAction: pane.model !== null && !pane.busy
                onClicked: pane.model.requestCreate()
            }
        }
        AppText {
            id: subtitle
            objectName: "bots-subtitle"
            anchors.top: header.bottom
            anchors.topMargin: 4
            width: parent.width
            text: pane.model ? pane.model.subtitle : ""
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Loader {
            anchors.top: subtitle.bottom
            anchors.topMargin: 20
            anchors.bottom: parent.bottom
            width: parent.width
            sourceComponent: pane.body === "loading" ? loading
                           : pane.body === "list" ? list
                           : pane.body === "error" ? failed
                           : empty
        }
    }

    Component {
        id: loading
        Item {
            ProgressSpinner {
                objectName: "bots-loading"
                anchors.centerIn: parent
                width: 24
                height: 24
            }
        }
    }
    Component {
        id: empty
        BotsMessageState {
            glyph: 0xE1BB
            title: "Здесь появятся ваши боты"
            text: "Создайте первого бота, чтобы подключить интеграцию к Quillora."
            actionLabel: "Создать бота"
            hasAction: pane.model !== null && !pane.busy
            onAction: pane.model.requestCreate()
        }
    }
    Component {
        id: failed
        BotsMessageState {
            glyph: 0xE08D
            title: "Не удалось загрузить ботов"
            text: pane.model ? pane.model.error : ""
            actionLabel: "Попробовать снова"
            hasAction: pane.model !== null && !pane.busy
            onAction: pane.model.requestLoad()
        }
    }
    Component {
        id: list
        ListView {
            objectName: "bots-list"
            clip: true
            spacing: 12
            reuseItems: true
            model: pane.model ? pane.model.bots : []
            Accessible.role: Accessible.List
            Accessible.name: "Боты"
            delegate: BotCard {
                required property var modelData
                width: ListView.view ? ListView.view.width : 0
                botId: modelData.id
                name: modelData.name
                detail: modelData.detail
                busy: pane.busy
                onRotate: pane.model.requestRotate(botId)
                onRemove: pane.model.requestRevoke(botId)
            }
        }
    }
}
