import QtQuick
import Quillora

// The body of a chat message that carries a gazebo invitation: the gazebo icon, the title, one
// status line (in the error colour while an error is held) and, for the invited person, the
// action button across the full width. 240 to 360 wide, surface colour, a border, radius 16, a
// soft shadow. The inputs come from gazeboInvitationCardState (C++); `action()` runs the
// renderer's accept flow, and the button is disabled without it (`hasAction` false) or while
// busy.
Item {
    id: card
    property string gazeboTitle: ""
    property string statusLine: ""
    property bool isError: false
    property bool showAction: false
    property bool busy: false
    property bool hasAction: false
    property string actionKey: ""
    property string actionLabel: GazeboStrings.texts.invitationJoin
    property string busyLabel: GazeboStrings.texts.invitationBusy
    signal action()

    readonly property real framedWidth: Math.max(240, Math.min(360, width))
    objectName: "gazebo-invitation-card"
    implicitWidth: 360
    implicitHeight: frame.height

    Shadows {
        shape: frame
        radius: 16
        shadows: [{ color: Qt.rgba(0, 0, 0, Theme.dark ? 0.28 : 0.08), dx: 0, dy: 4, blur: 14, spread: 0 }]
    }
    Rectangle {
        id: frame
        width: card.framedWidth
        height: content.implicitHeight + 16 + (card.showAction ? 18 - 8 : 0)
        radius: 16
        color: Theme.colors.cardSurface
        border.width: 1
        border.color: Theme.colors.border

        Column {
            id: content
            x: 12
            y: 8
            width: frame.width - 24
            spacing: 9
            Row {
                width: parent.width
                spacing: 10
                Icon {
                    glyph: 0xE227 // tent: the gazebo
                    size: 20
                    color: Theme.colors.accent
                }
                Column {
                    width: parent.width - 30
                    spacing: 1
                    AppText {
                        objectName: "gazebo-invitation-title"
                        width: parent.width
                        text: card.gazeboTitle
                        textFormat: Text.PlainText
                        textStyle: Theme.typography.cardTitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        objectName: "gazebo-invitation-status"
                        width: parent.width - (card.showAction ? 0 : 56)
                        text: card.statusLine
                        textFormat: Text.PlainText
                        textStyle: Theme.typography.secondary
                        color: card.isError ? Theme.colors.danger : Theme.colors.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignTop
                    }
                }
            }
            FlatButton {
                id: button
                objectName: card.actionKey
                visible: card.showAction
                width: parent.width
                height: 40
                label: card.busy ? card.busyLabel : card.actionLabel
                busy: card.busy
                hasAction: card.hasAction
                onClicked: card.action()
                // Busy, the label stays beside the progress ring.
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Item {
                            width: 17
                            height: 17
                            anchors.verticalCenter: parent.verticalCenter
                            Icon {
                                visible: !card.busy
                                glyph: 0xE227
                                size: 17
                                color: button.inkColor
                            }
                            ProgressSpinner {
                                objectName: "gazebo-invitation-progress"
                                visible: card.busy
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                color: button.inkColor
                            }
                        }
                        AppText {
                            width: Math.min(implicitWidth, button.width - 48 - 25)
                            text: button.label
                            textStyle: Theme.typography.button
                            color: button.inkColor
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
