import QtQuick
import Quillora

// The suggested people above the composer while a mention query is open: at most 220 px high
// (scrolling beyond), 16 px from the sides; 44 px rows with a 26 px avatar and its 8 px presence
// dot and the person's name; the highlighted row in the selected fill. A row mentions its
// person ("Упомянуть " + name).
Item {
    id: root
    property ConversationComposer composer: null
    readonly property var rows: composer ? composer.mentionRows : []

    objectName: "mention-panel"
    implicitHeight: composer && composer.mentionPanelShown ? frame.height + 8 : 0
    visible: implicitHeight > 0

    Rectangle {
        id: frame
        x: 16
        y: 8
        width: root.width - 32
        height: Math.min(220, list.contentHeight + 8)
        radius: 12
        color: Theme.colors.menuSurface
        border.width: 1
        border.color: Theme.colors.border
        clip: true
        ListView {
            id: list
            objectName: "mention-panel-list"
            anchors.fill: parent
            anchors.margins: 4
            model: root.rows
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: root.composer ? root.composer.mentionIndex : 0
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
            Accessible.role: Accessible.List
            Accessible.name: "Подсказки упоминаний"
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool highlighted: root.composer !== null
                                                    && index === root.composer.mentionIndex
                objectName: "mention-row-" + modelData.id
                width: list.width
                height: 44
                radius: 8
                color: highlighted ? Theme.colors.selectedSurface
                                   : (area.containsMouse ? Theme.colors.hoverSurface : "transparent")
                Accessible.role: Accessible.Button
                Accessible.name: "Упомянуть " + modelData.title
                Accessible.selected: highlighted
                Accessible.onPressAction: root.composer.pickMention(index)
                Avatar {
                    id: avatar
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    size: 26
                    seed: row.modelData.id
                    initials: row.modelData.initials
                    pictureUrl: row.modelData.avatarUrl
                    online: row.modelData.online
                    showOffline: true
                    statusSize: 8
                }
                AppText {
                    x: avatar.x + avatar.width + 10
                    width: row.width - x - 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.colors.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.composer.pickMention(row.index)
                }
            }
        }
    }
}
