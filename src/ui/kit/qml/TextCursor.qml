import QtQuick
import Quillora

// The caret of the kit's fields: 2 px wide in textPrimary, blinking every 500 ms while the
// editor shows its caret, solid again after every move. Used as an editor's cursorDelegate.
Rectangle {
    id: caret
    readonly property Item editor: parent
    property bool lit: true

    width: 2
    color: Theme.colors.textPrimary
    visible: editor !== null && editor.cursorVisible && lit

    Timer {
        interval: 500
        repeat: true
        running: caret.editor !== null && caret.editor.cursorVisible
        onTriggered: caret.lit = !caret.lit
        onRunningChanged: caret.lit = true
    }
    Connections {
        target: caret.editor
        function onCursorPositionChanged() { caret.lit = true }
    }
}
