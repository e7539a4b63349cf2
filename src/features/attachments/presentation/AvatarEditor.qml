import QtQuick
import Quillora

// The avatar crop editor over a black 92 % barrier (a click on it does not close), fading in
// over 180 ms: the square stage (the shorter side of the area less 48, within 120 to 520) with
// the picture under the round mask, which the person drags and zooms (wheel, touchpad pinch,
// the arrows and + and −); below, "Отмена" and "Установить фотографию". Enter applies, Escape
// cancels. While loading a spinner; when the picture cannot be opened, its message and
// "Выбрать другое".
FocusScope {
    id: page
    property AvatarEditorViewModel editor: null
    signal finished(var result)

    readonly property string phase: editor ? editor.phase : "loading"
    readonly property real stageSide: editor ? editor.stageSideFor(stageArea.width, stageArea.height) : 120

    implicitWidth: 1280
    implicitHeight: 720
    focus: true
    opacity: 0
    Accessible.role: Accessible.Dialog
    Accessible.name: "Обрезка фотографии"
    Component.onCompleted: {
        opacity = 1
        forceActiveFocus()
    }
    Behavior on opacity {
        enabled: !Kit.disableAnimations
        NumberAnimation { duration: 180 }
    }
    onStageSideChanged: if (editor) editor.setStageSide(stageSide)
    onEditorChanged: if (editor) editor.setStageSide(stageSide)

    Connections {
        target: page.editor
        function onApplied() { page.finished(true) }
    }

    function cancel() {
        if (editor && editor.canCancel)
            finished(null)
    }
    function apply() {
        if (editor && editor.canApply)
            editor.requestApply()
    }

    Keys.onEscapePressed: page.cancel()
    Keys.onReturnPressed: page.apply()
    Keys.onEnterPressed: page.apply()
    Keys.onPressed: (event) => {
        if (!editor || editor.phase !== "ready")
            return
        const step = 16
        if (event.key === Qt.Key_Left) editor.panBy(Qt.point(-step, 0))
        else if (event.key === Qt.Key_Right) editor.panBy(Qt.point(step, 0))
        else if (event.key === Qt.Key_Up) editor.panBy(Qt.point(0, -step))
        else if (event.key === Qt.Key_Down) editor.panBy(Qt.point(0, step))
        else if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) editor.zoomBy(1.1)
        else if (event.key === Qt.Key_Minus) editor.zoomBy(1 / 1.1)
        else return
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.92)
        // Swallows clicks: the barrier does not close the editor.
        MouseArea { anchors.fill: parent }
    }

    Item {
        id: stageArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: actions.top
        anchors.bottomMargin: 16

        AvatarStage {
            id: stage
            objectName: "avatar-editor-stage"
            anchors.centerIn: parent
            width: page.stageSide
            height: page.stageSide
            visible: page.phase === "ready" || page.phase === "busy"
            editor: page.editor
            activeFocusOnTab: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Фотография профиля: перетащите и приблизьте"

            MouseArea {
                anchors.fill: parent
                property point start
                cursorShape: Qt.OpenHandCursor
                onPressed: (mouse) => {
                    start = Qt.point(mouse.x, mouse.y)
                    page.editor.beginGesture()
                }
                onPositionChanged: (mouse) => page.editor.updateGesture(
                                       Qt.point(mouse.x - start.x, mouse.y - start.y), 1)
                onWheel: (wheel) => page.editor.wheel(-wheel.angleDelta.y)
            }
            PinchHandler {
                target: null
                onActiveChanged: if (active) page.editor.beginGesture()
                onUpdated: if (active) page.editor.updateGesture(Qt.point(0, 0), activeScale)
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                color: "transparent"
                border.width: 2
                border.color: Theme.control.selectedBorder
                visible: stage.activeFocus
            }
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: page.phase === "loading"
            width: 28
            height: 28
            color: "white"
        }
        Column {
            objectName: "avatar-editor-failed"
            anchors.centerIn: parent
            spacing: 12
            visible: page.phase === "failed"
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: 0xE1C0 // image-off
                size: 28
                color: "white"
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                color: "white"
                text: "Не удалось открыть изображение"
            }
            FlatButton {
                objectName: "avatar-editor-other"
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Выбрать другое"
                backgroundColor: "transparent"
                foregroundColor: "white"
                onClicked: page.finished(null)
            }
        }
    }

    Row {
        id: actions
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 16
        FlatButton {
            objectName: "avatar-editor-cancel"
            label: "Отмена"
            backgroundColor: "transparent"
            foregroundColor: "white"
            hasAction: page.editor !== null && page.editor.canCancel
            onClicked: page.cancel()
        }
        FlatButton {
            objectName: "avatar-editor-apply"
            label: "Установить фотографию"
            backgroundColor: Theme.colors.accent
            foregroundColor: "white"
            busy: page.phase === "busy"
            hasAction: page.editor !== null && page.editor.canApply
            onClicked: page.apply()
        }
    }
}
