import QtQuick
import Quillora

// The card layout of the group information screen, used without an attachment catalogue: a
// scrolling column at most 790 wide with the members card ("Участники", the count, "Добавить"
// when the member may add, "Все" from 5 loaded members, the first 4 members) and the settings
// card ("Вложения", "Скопировать ID", and "Покинуть группу" / "Удалить группу" in the danger
// colour when allowed).
Flickable {
    id: cards
    property GroupInfoViewModel screen: null

    objectName: "group-info-cards"
    clip: true
    contentWidth: width
    contentHeight: column.height + 32
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: Math.round((cards.width - width) / 2)
        y: 16
        width: Math.min(790, cards.width - 32)
        spacing: 12

        Rectangle {
            objectName: "group-members-card"
            width: parent.width
            height: membersColumn.height + 24
            radius: 16
            color: Theme.colors.cardSurface
            Column {
                id: membersColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                Item {
                    width: parent.width
                    height: 36
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        spacing: 8
                        AppText {
                            text: "Участники"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.colors.textPrimary
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        AppText {
                            anchors.baseline: parent.children[0].baseline
                            text: cards.screen ? cards.screen.memberCountText : ""
                            font.pixelSize: 11
                            color: Theme.colors.textMuted
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        TextButton {
                            objectName: "members-card-add"
                            visible: cards.screen !== null && cards.screen.mayAdd
                            label: "Добавить"
                            onClicked: cards.screen.add()
                        }
                        TextButton {
                            objectName: "members-card-all"
                            visible: cards.screen !== null && cards.screen.showAllOffered
                            label: "Все"
                            onClicked: cards.screen.showAll()
                        }
                    }
                }
                Repeater {
                    model: cards.screen ? cards.screen.memberRows : null
                    delegate: MemberRow {
                        required userId
                        required displayName
                        required role
                        required guest
                        required busy
                        required nameLine
                        required roleLabel
                        required roleAccented
                        required hasActions
                        required opensProfile
                        required pictureUrl
                        required shownPresence
                        required memberInitials
                        required property int index
                        visible: index < 4
                        height: visible ? implicitHeight : 0
                        width: membersColumn.width
                        screen: cards.screen
                        sideInset: 4
                    }
                }
                AppText {
                    visible: cards.screen !== null && cards.screen.loadedMembers === 0
                    text: "Участники не загрузились"
                    font.pixelSize: 12
                    color: Theme.colors.textMuted
                }
            }
        }

        Rectangle {
            objectName: "group-settings-card"
            width: parent.width
            height: settingsColumn.height + 24
            radius: 16
            color: Theme.colors.cardSurface
            Column {
                id: settingsColumn
                x: 12
                y: 12
                width: parent.width - 24
                AppText {
                    x: 4
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: "Настройки группы"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.colors.textPrimary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Repeater {
                    model: [
                        { key: "attachments", label: "Вложения", glyph: 0xE12D, danger: false, shown: true },
                        { key: "copy", label: "Скопировать ID", glyph: 0xE09E, danger: false, shown: true },
                        { key: "leave", label: "Покинуть группу", glyph: 0xE10E, danger: true,
                          shown: cards.screen !== null && cards.screen.canLeave },
                        { key: "delete", label: "Удалить группу", glyph: 0xE18E, danger: true,
                          shown: cards.screen !== null && cards.screen.canDelete },
                    ]
                    delegate: AppButton {
                        id: settingsRow
                        required property var modelData
                        objectName: "group-settings-" + modelData.key
                        visible: modelData.shown
                        width: settingsColumn.width
                        height: visible ? 44 : 0
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        readonly property color ink: modelData.danger ? Theme.colors.danger
                                                                      : Theme.colors.textSecondary
                        onClicked: {
                            switch (modelData.key) {
                            case "attachments": cards.screen.openAttachments(); break
                            case "copy": cards.screen.copyId(); break
                            case "leave": cards.screen.leave(); break
                            case "delete": cards.screen.deleteGroup(); break
                            }
                        }
                        background: Rectangle {
                            radius: 10
                            color: settingsRow.hovered || settingsRow.visualFocus ? Theme.listState.hover
                                                                                  : "transparent"
                        }
                        contentItem: Row {
                            leftPadding: 8
                            spacing: 12
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: settingsRow.modelData.glyph
                                size: 18
                                color: settingsRow.ink
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: settingsRow.modelData.label
                                font.pixelSize: 14
                                color: settingsRow.ink
                            }
                        }
                    }
                }
            }
        }
    }
}
