import QtQuick
import QtQuick.Templates as T
import Quillora

// The add-members dialog (content 440 x 440) over its AddMembersViewModel (`model`): the
// switch between "Моё пространство" and "Другие пространства" when both sides exist, then
// either the picker (the search "add-members-search", the chips of the picks, the "Боты" and
// "Люди" sections, "Выбрано: N", "Отмена" and "Добавить") or the group's guest invites with
// "Закрыть". Space toggles the focused candidate; Enter presses "Добавить" when it is enabled;
// Escape closes with nothing.
AppModal {
    id: dialog
    property AddMembersViewModel model: null

    objectName: "add-members-dialog"
    title: "Добавить участников"
    maxWidth: 480
    maxHeight: 560
    bodyHeight: 440

    function submit() {
        if (model && model.canAdd && !model.guests)
            dialog.finished(model.selection())
    }
    Keys.onReturnPressed: submit()
    Keys.onEnterPressed: submit()

    Item {
        width: parent.width
        height: 440

        Row {
            id: sources
            objectName: "members-sources"
            visible: dialog.model !== null && dialog.model.bothSources
            width: parent.width
            height: visible ? 40 : 0
            Repeater {
                model: [
                    { key: "members-source-mine", label: "Моё пространство", guests: false },
                    { key: "members-source-guests", label: "Другие пространства", guests: true },
                ]
                delegate: AppButton {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: dialog.model !== null
                                                     && dialog.model.guests === modelData.guests
                    objectName: modelData.key
                    width: sources.width / 2
                    height: 36
                    focusPolicy: Qt.StrongFocus
                    checkable: false
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checked: selected
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: dialog.model.guests = modelData.guests
                    background: Rectangle {
                        radius: 10
                        color: segment.selected ? Theme.colors.accentSoft : Theme.colors.mutedSurface
                        border.width: segment.visualFocus ? 2 : 1
                        border.color: segment.visualFocus ? Theme.colors.accent : Theme.colors.border
                    }
                    contentItem: AppText {
                        text: segment.modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 13
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        color: segment.selected ? Theme.colors.accentText : Theme.colors.textSecondary
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Item {
            id: content
            y: sources.height + (sources.visible ? 8 : 0)
            width: parent.width
            height: parent.height - y - buttons.height - 12

            // --- the picker
            Item {
                id: picker
                anchors.fill: parent
                visible: dialog.model !== null && !dialog.model.guests
                SearchField {
                    id: search
                    objectName: "add-members-search"
                    width: parent.width
                    hint: "Найти коллегу или бота"
                    autofocus: picker.visible
                    value: dialog.model ? dialog.model.query : ""
                    onChanged: (text) => dialog.model.query = text
                    // Past the clear button, which shows once something is typed.
                    tabTarget: candidates
                }
                Flow {
                    id: chips
                    objectName: "add-members-chips"
                    y: search.height + 8
                    width: parent.width
                    spacing: 6
                    visible: dialog.model !== null && dialog.model.pickedCount > 0
                    height: visible ? implicitHeight : 0
                    Repeater {
                        model: dialog.model ? dialog.model.chips : []
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            objectName: "chip-" + modelData.id
                            height: 28
                            width: chipLabel.implicitWidth + 40
                            radius: 14
                            color: Theme.colors.accentSoft
                            AppText {
                                id: chipLabel
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, 200)
                                text: chip.modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.colors.accentText
                                elide: Text.ElideRight
                            }
                            AppIconAction {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 28
                                height: 28
                                glyph: 0xE1B2 // x
                                iconSize: 12
                                tooltip: "Убрать " + chip.modelData.label
                                onClicked: dialog.model.toggle(chip.modelData.id)
                            }
                        }
                    }
                }
                ListView {
                    id: candidates
                    objectName: "add-members-candidates"
                    y: chips.y + chips.height + (chips.visible ? 8 : 0)
                    width: parent.width
                    height: parent.height - y - picked.height - 8
                    clip: true
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    highlightFollowsCurrentItem: false
                    model: dialog.model ? dialog.model.candidates : null
                    Accessible.role: Accessible.List
                    Accessible.name: "Кандидаты"
                    Keys.onSpacePressed: if (currentItem) currentItem.toggle()
                    section.property: "section"
                    section.delegate: Item {
                        required property string section
                        width: candidates.width
                        // "Люди" after the bots leaves a small gap.
                        height: section === "Люди" ? 36 : 28
                        AppText {
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 6
                            x: 8
                            text: parent.section.toUpperCase()
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.colors.textMuted
                            Accessible.role: Accessible.Heading
                            Accessible.name: parent.section
                        }
                    }
                    // A check delegate, so screen readers keep its check box role.
                    delegate: T.CheckDelegate {
                        id: candidate
                        required property string candidateId
                        required property bool bot
                        required property string title
                        required property string subtitle
                        required property string initials
                        required property color avatarColor
                        required property string presence
                        required property bool picked
                        required property bool rowEnabled
                        required property int index
                        function toggle() { if (rowEnabled) dialog.model.toggle(candidateId) }
                        objectName: "candidate-" + candidateId
                        width: candidates.width
                        height: 52
                        opacity: rowEnabled ? 1 : 0.45
                        focusPolicy: Qt.NoFocus
                        checkable: false
                        checked: picked
                        indicator: null
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: title
                        Accessible.checked: picked
                        Accessible.onToggleAction: toggle()
                        Accessible.onPressAction: toggle()
                        onClicked: toggle()
                        background: Rectangle {
                            radius: 10
                            color: candidate.picked ? Theme.listState.selected
                                 : candidate.hovered && candidate.rowEnabled ? Theme.listState.hover
                                 : "transparent"
                            border.width: candidates.activeFocus && candidates.currentIndex === candidate.index ? 2 : 0
                            border.color: Theme.colors.accent
                        }
                        contentItem: Item {
                            Rectangle {
                                id: botTile
                                visible: candidate.bot
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: 34
                                height: 34
                                radius: 10
                                color: Theme.colors.accentSoft
                                Icon {
                                    anchors.centerIn: parent
                                    glyph: 0xE1BB // bot
                                    size: 18
                                    color: Theme.colors.accent
                                }
                            }
                            Avatar {
                                visible: !candidate.bot
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                size: 34
                                seed: candidate.candidateId
                                initials: candidate.initials
                                color: candidate.avatarColor
                                presence: candidate.presence === "unknown" ? "" : candidate.presence
                                online: candidate.presence === "online"
                                showOffline: true
                            }
                            Column {
                                x: 54
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - x - 44
                                AppText {
                                    width: parent.width
                                    text: candidate.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: 14
                                    color: Theme.colors.textPrimary
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                AppText {
                                    visible: candidate.bot
                                    width: parent.width
                                    text: candidate.subtitle
                                    font.pixelSize: 12
                                    color: Theme.colors.textMuted
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            Rectangle {
                                objectName: "candidate-check-" + candidate.candidateId
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                radius: 6
                                color: candidate.picked ? Theme.colors.accent : "transparent"
                                border.width: candidate.picked ? 0 : 2
                                border.color: Theme.colors.border
                                Icon {
                                    anchors.centerIn: parent
                                    visible: candidate.picked
                                    glyph: 0xE06C // check
                                    size: 14
                                    color: Theme.colors.onAccent
                                }
                            }
                        }
                    }
                }
                AppText {
                    objectName: "add-members-nobody"
                    anchors.centerIn: candidates
                    visible: dialog.model !== null && dialog.model.nothingToAdd
                    text: "Некого добавить"
                    color: Theme.colors.textMuted
                    font.pixelSize: 13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AppText {
                    id: picked
                    objectName: "add-members-picked"
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 20
                    text: dialog.model ? dialog.model.pickedText : ""
                    font.pixelSize: 12
                    color: Theme.colors.textSecondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // --- the guests side
            Loader {
                anchors.fill: parent
                active: dialog.model !== null && dialog.model.guests && dialog.model.guestPanel !== null
                sourceComponent: GuestInvitesPanel { panel: dialog.model.guestPanel }
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48
            spacing: 8
            FlatButton {
                objectName: "add-members-cancel"
                visible: dialog.model !== null && !dialog.model.guests
                width: 120
                label: "Отмена"
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: dialog.finished(null)
            }
            FlatButton {
                objectName: "add-members-confirm"
                visible: dialog.model !== null && !dialog.model.guests
                width: 140
                label: "Добавить"
                hasAction: dialog.model !== null && dialog.model.canAdd
                onClicked: dialog.submit()
            }
            FlatButton {
                objectName: "add-members-close"
                visible: dialog.model !== null && dialog.model.guests
                width: 140
                label: "Закрыть"
                backgroundColor: Theme.colors.mutedSurface
                foregroundColor: Theme.colors.textPrimary
                onClicked: dialog.finished(null)
            }
        }
    }
}
