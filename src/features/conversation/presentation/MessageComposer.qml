import QtQuick
import Quillora

// The writing strip at the bottom of a conversation (its rules: MessageComposerModel): above,
// the preview of the text's first link; in one row the attach button, the field (one to six
// lines, then it scrolls), the GIF chip and the send button, the buttons kept at the row's
// bottom edge as the field grows. Keys the strip does not take go to `keyHandler` (the composer
// block's: the mention panel, Escape during an edit) before the field; Tab left by both moves
// the keyboard on rather than typing a tab.
FocusScope {
    id: root
    property MessageComposerModel model: null
    property bool hasAttach: false
    property bool hasGif: false
    // Answers whether it took a key: function(key, modifiers) -> bool.
    property var keyHandler: null
    readonly property Item field: field
    signal attachRequested(point position)
    signal gifRequested(rect anchor)

    readonly property real lineBox: Math.round(14 * 1.4)
    implicitHeight: surface.height + 16

    function focusField() { field.forceActiveFocus() }

    Connections {
        target: root.model
        function onFocusRequested() { field.forceActiveFocus() }
        function onPasteText(start, end) {
            if (start === end)
                field.cursorPosition = start
            else
                field.select(start, end)
            field.paste()
        }
    }

    GlassSurface {
        id: surface
        objectName: "message-composer-surface"
        x: 12
        y: 8
        width: root.width - 24
        height: Math.max(40, column.implicitHeight + 8)
        radius: 20
        Column {
            id: column
            x: 4
            y: 4
            width: surface.width - 8
            Loader {
                width: parent.width
                active: root.model !== null && root.model.linkPreview !== null
                        && root.model.linkPreview.shown
                visible: active
                sourceComponent: ComposerLinkPreview {
                    draft: root.model.linkPreview
                    onDismissed: field.forceActiveFocus()
                }
            }
            Item {
                id: row
                width: parent.width
                height: Math.max(32, scroller.height + 8)
                CircleButton {
                    id: attach
                    objectName: "composer-attach"
                    visible: root.hasAttach
                    x: 0
                    anchors.bottom: parent.bottom
                    size: 32
                    glyph: 0xE12D
                    iconSize: 17
                    tooltip: "Прикрепить"
                    hasAction: root.model !== null && root.model.enabled
                    onClicked: {
                        field.focus = false
                        const p = surface.mapToItem(null, 0, 0)
                        root.attachRequested(Qt.point(p.x, p.y))
                    }
                }
                Flickable {
                    id: scroller
                    x: root.hasAttach ? attach.width + 6 : 8
                    width: row.width - x - (root.hasGif ? gifSeat.width + 8 : 0) - send.width - 4
                    anchors.verticalCenter: parent.verticalCenter
                    height: Math.min(6 * root.lineBox, Math.max(root.lineBox, field.contentHeight))
                    contentHeight: field.contentHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    TextEdit {
                        id: field
                        objectName: "composer-field"
                        width: scroller.width
                        wrapMode: TextEdit.Wrap
                        enabled: root.model !== null && root.model.enabled
                        color: Theme.colors.textPrimary
                        selectionColor: Theme.colors.accentSoft
                        selectedTextColor: Theme.colors.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        textFormat: TextEdit.PlainText
                        inputMethodHints: Qt.ImhMultiLine
                        selectByMouse: true
                        cursorDelegate: TextCursor {}
                        activeFocusOnTab: true
                        focus: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Сообщение"
                        Keys.onPressed: (event) => {
                            if (!root.model)
                                return
                            if (root.model.pastesFiles && (event.matches(StandardKey.Paste)
                                    || (event.key === Qt.Key_Insert
                                        && (event.modifiers & Qt.ShiftModifier)))) {
                                event.accepted = true
                                root.model.paste()
                                return
                            }
                            if (root.model.handleKey(event.key, event.modifiers, event.isAutoRepeat)) {
                                event.accepted = true
                                return
                            }
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                if (event.modifiers & Qt.ShiftModifier)
                                    return
                            }
                            if (root.keyHandler && root.keyHandler(event.key, event.modifiers)) {
                                event.accepted = true
                                return
                            }
                            // Tab moves on to the next control instead of typing a tab.
                            if (root.model.leavesFieldOn(event.key, event.modifiers)) {
                                const next = field.nextItemInFocusChain(true)
                                if (next && next !== field)
                                    next.forceActiveFocus(Qt.TabFocusReason)
                                event.accepted = true
                            }
                        }
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < scroller.contentY)
                                scroller.contentY = cursorRectangle.y
                            else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                                scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                        }
                    }
                    AppText {
                        width: parent.width
                        text: "Сообщение"
                        visible: field.length === 0 && field.preeditText.length === 0
                        font.pixelSize: 14
                        color: Theme.colors.textSubtle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                }
                TextEditBridge {
                    target: field
                    model: root.model ? root.model.controller : null
                    lineHeight: root.lineBox
                }
                Item {
                    id: gifSeat
                    objectName: "composer-gif-seat"
                    visible: root.hasGif
                    width: 30
                    height: 32
                    anchors.right: send.left
                    anchors.rightMargin: 8
                    anchors.bottom: parent.bottom
                    Rectangle {
                        id: gif
                        objectName: "composer-gif"
                        readonly property bool active: root.model !== null && root.model.enabled
                        width: 30
                        height: 21
                        anchors.centerIn: parent
                        radius: 5
                        color: gifArea.containsMouse && active ? Theme.colors.hoverSurface : "transparent"
                        border.width: 1.5
                        border.color: active ? Theme.colors.textSecondary : Theme.colors.controlIcon
                        activeFocusOnTab: active
                        Accessible.role: Accessible.Button
                        Accessible.name: "GIF"
                        Accessible.onPressAction: gif.pick()
                        Keys.onReturnPressed: gif.pick()
                        Keys.onEnterPressed: gif.pick()
                        Keys.onSpacePressed: gif.pick()
                        function pick() {
                            if (!active)
                                return
                            const p = surface.mapToItem(null, 0, 0)
                            root.gifRequested(Qt.rect(p.x, p.y, surface.width, surface.height))
                        }
                        AppText {
                            anchors.centerIn: parent
                            text: "GIF"
                            font.pixelSize: 10
                            font.weight: Font.Bold
                            color: gif.border.color
                            Accessible.ignored: true
                        }
                        FocusRing { shown: gif.activeFocus; controlRadius: 5 }
                        MouseArea {
                            id: gifArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: gif.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: gif.pick()
                        }
                        AppTooltip { message: "GIF"; shown: gifArea.containsMouse }
                    }
                }
                Rectangle {
                    id: send
                    objectName: "composer-send"
                    readonly property bool active: root.model !== null && root.model.canSend
                    width: 32
                    height: 32
                    radius: 9
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    color: active ? (sendArea.pressed ? Qt.darker(Theme.colors.accent, 1.1) : Theme.colors.accent)
                                  : Theme.colors.mutedSurface
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.model ? root.model.sendLabel : "Отправить"
                    Accessible.onPressAction: if (active) root.model.send()
                    Keys.onReturnPressed: if (active) root.model.send()
                    Keys.onEnterPressed: if (active) root.model.send()
                    Keys.onSpacePressed: if (active) root.model.send()
                    Icon {
                        anchors.centerIn: parent
                        glyph: root.model ? root.model.sendIcon : 0xE152
                        size: 16
                        color: send.active ? Theme.colors.onAccent : Theme.colors.controlIcon
                    }
                    FocusRing { shown: send.activeFocus; controlRadius: 9 }
                    MouseArea {
                        id: sendArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: send.active
                        cursorShape: send.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.model.send()
                    }
                    AppTooltip {
                        message: root.model ? root.model.sendLabel : ""
                        shown: sendArea.containsMouse
                    }
                }
            }
        }
    }
}
