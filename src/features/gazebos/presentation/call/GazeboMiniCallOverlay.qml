import QtQuick
import Quillora

// The running call in a small card over the home ("gazebo-mini-call", `model` a
// GazeboMiniCallOverlayModel): the open area (who speaks or the gazebo symbol, the title and
// the status line) opens the call; the microphone and hang-up buttons. The card starts at the
// top right, is dragged with the mouse and snaps to the nearer side; moves take 180 ms (ease
// out cubic) except while dragging. The insets are the home's.
Item {
    id: overlay
    property GazeboMiniCallOverlayModel model: null
    property real topInset: 0
    property real bottomInset: 0
    // Moves animate once the card has its first place: it appears where it starts.
    property bool placed: false

    objectName: "gazebo-mini-call-overlay"

    function relayout() {
        if (model && width > 0 && height > 0) {
            model.layout(width, height, 0, 0, 0, topInset, bottomInset)
            placed = true
        }
    }
    onWidthChanged: relayout()
    onHeightChanged: relayout()
    onTopInsetChanged: relayout()
    onBottomInsetChanged: relayout()
    onModelChanged: relayout()
    Component.onCompleted: relayout()

    Item {
        id: card
        objectName: "gazebo-mini-call-position"
        visible: overlay.model !== null && overlay.model.shown
        x: overlay.model ? overlay.model.x : 0
        y: overlay.model ? overlay.model.y : 0
        width: overlay.model ? overlay.model.cardWidth : 0
        height: overlay.model ? overlay.model.cardHeight : 0
        Behavior on x {
            enabled: overlay.placed && overlay.model !== null && !overlay.model.dragging
            NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOutCubic }
        }
        Behavior on y {
            enabled: overlay.placed && overlay.model !== null && !overlay.model.dragging
            NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: Theme.curves.easeOutCubic }
        }

        Rectangle {
            objectName: "gazebo-mini-call"
            anchors.fill: parent
            radius: 22
            color: Theme.colors.menuSurface
            border.width: 1
            border.color: Theme.colors.border
            Shadows {
                radius: 22
                shadows: [{ color: Qt.rgba(0, 0, 0, 0.18), dx: 0, dy: 6, blur: 18, spread: 0 }]
            }
        }

        // The open area: a press that moves drags the card, one that does not opens the call.
        Item {
            id: openArea
            objectName: "gazebo-mini-call-return"
            x: 0
            width: buttons.x
            height: parent.height
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: overlay.model ? overlay.model.returnAccessibleName : ""
            Accessible.onPressAction: overlay.model.open()
            Keys.onReturnPressed: overlay.model.open()
            Keys.onEnterPressed: overlay.model.open()
            Keys.onSpacePressed: overlay.model.open()
            FocusRing { shown: openArea.activeFocus; controlRadius: 22 }

            MouseArea {
                anchors.fill: parent
                property point pressedAt
                property bool moved: false
                cursorShape: moved ? Qt.ClosedHandCursor : Qt.PointingHandCursor
                onPressed: (mouse) => {
                    pressedAt = mapToItem(overlay, mouse.x, mouse.y)
                    moved = false
                }
                onPositionChanged: (mouse) => {
                    const at = mapToItem(overlay, mouse.x, mouse.y)
                    const dx = at.x - pressedAt.x
                    const dy = at.y - pressedAt.y
                    if (!moved && Math.abs(dx) + Math.abs(dy) < 4)
                        return
                    if (!moved) {
                        moved = true
                        overlay.model.dragStart()
                    }
                    pressedAt = at
                    overlay.model.dragBy(dx, dy)
                }
                onReleased: {
                    if (moved)
                        overlay.model.dragEnd()
                    else
                        overlay.model.open()
                    moved = false
                }
                onCanceled: {
                    if (moved)
                        overlay.model.dragEnd()
                    moved = false
                }
            }

            Item {
                id: avatarSlot
                x: 12
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                AvatarInitials {
                    objectName: overlay.model ? "gazebo-mini-call-speaker-" + overlay.model.speakerIdentity : ""
                    visible: overlay.model !== null && overlay.model.hasSpeaker
                    size: 40
                    color: Kit.identityColor(overlay.model ? overlay.model.speakerIdentity : "")
                    initials: overlay.model ? overlay.model.speakerInitials : ""
                    Accessible.role: Accessible.Graphic
                    Accessible.name: overlay.model ? overlay.model.speakerAccessibleName : ""
                }
                Rectangle {
                    objectName: "gazebo-mini-call-gazebo-avatar"
                    visible: overlay.model !== null && !overlay.model.hasSpeaker
                    anchors.fill: parent
                    radius: 20
                    color: Theme.colors.accentSoft
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Сейчас никто не говорит"
                    Icon {
                        anchors.centerIn: parent
                        glyph: 0xE40D
                        size: 20
                        color: Theme.colors.accent
                    }
                }
            }
            Column {
                anchors.left: avatarSlot.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    objectName: "gazebo-mini-call-title"
                    width: parent.width
                    text: overlay.model ? overlay.model.title : ""
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
                AppText {
                    objectName: "gazebo-mini-call-status"
                    width: parent.width
                    visible: text.length > 0
                    text: overlay.model ? overlay.model.status : ""
                    font.pixelSize: 12
                    font.weight: overlay.model !== null && overlay.model.statusRecording ? Font.DemiBold : Font.Normal
                    color: overlay.model !== null && overlay.model.statusRecording
                           ? Theme.colors.danger : Theme.colors.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            CircleButton {
                id: microphone
                objectName: "gazebo-mini-call-mute"
                readonly property bool on: overlay.model !== null && overlay.model.microphoneOn
                size: 40
                glyph: on ? 0xE118 : 0xE119
                iconColor: on ? Theme.colors.accent : Theme.colors.danger
                tooltip: on ? "Выключить микрофон" : "Включить микрофон"
                hasAction: overlay.model !== null && overlay.model.microphoneEnabled
                onClicked: overlay.model.toggleMicrophone()
                ProgressSpinner {
                    objectName: "gazebo-mini-call-microphone-progress"
                    visible: overlay.model !== null && overlay.model.microphoneBusy
                    width: 11
                    height: 11
                    x: parent.width - width - 3
                    y: 3
                    color: Theme.colors.accent
                }
            }
            CircleButton {
                objectName: "gazebo-mini-call-leave"
                size: 40
                glyph: 0xE138
                fill: Theme.colors.danger
                iconColor: "white"
                tooltip: "Покинуть беседку"
                onClicked: overlay.model.leave()
            }
        }
    }
}
