import QtQuick
import Quillora

// The pill-shaped search box at the top of lists: 40 high, searchFill, 12 px in from the left;
// the search glyph (15 px, textSubtle), 8 px, the input (15 px, textSecondary) with its hint
// while empty, and a clear button (14 px glyph, textTertiary) while not.
//
//     SearchField { value: store.query; hint: "Поиск"; onChanged: (text) => store.setQuery(text) }
//
// `value` is what the field should show: a different value replaces the text with the caret at
// its end, the same value (the store echoing the query back) leaves the caret alone.
// `contentOpacity` fades the content (callers fade it while a header collapses).
Rectangle {
    id: root
    property string value: ""
    property string hint: ""
    property real contentOpacity: 1
    property bool autofocus: false
    // Where Tab goes from the input, when the owner lays out its own order (the clear button
    // stays a pointer control then); none: the window's focus chain.
    property Item tabTarget: null
    // The field's own text controller (the owner's `value` is the query to show).
    readonly property TextEditingController query: TextEditingController {}
    readonly property string text: root.query.text
    readonly property alias input: input
    // Every edit, and "" when cleared.
    signal changed(string text)

    implicitWidth: 320
    implicitHeight: 40
    radius: height / 2
    color: Theme.colors.searchFill

    onValueChanged: root.query.adopt(value)
    Component.onCompleted: {
        root.query.adopt(value)
        if (autofocus)
            input.forceActiveFocus()
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 12
        opacity: root.contentOpacity

        Icon {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE151
            size: 15
            color: Theme.colors.textSubtle
        }
        TextInput {
            id: input
            x: glyph.width + 8
            width: parent.width - x - (clear.visible ? clear.width : 0)
            height: 40
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            color: Theme.colors.textSecondary
            selectionColor: Theme.colors.accentSoft
            selectedTextColor: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            selectByMouse: true
            cursorDelegate: TextCursor {}
            activeFocusOnTab: true
            KeyNavigation.tab: root.tabTarget
            Accessible.name: root.hint

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: root.hint
                visible: root.query.length === 0
                color: Theme.colors.textSubtle
                font.pixelSize: 15
                lineHeight: Math.round(15 * 1.35)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        TextEditBridge {
            target: input
            controller: root.query
            onEdited: (text) => root.changed(text)
        }
        AppIconAction {
            id: clear
            objectName: "search-field-clear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.query.length > 0
            glyph: 0xE1B2
            iconSize: 14
            iconColor: Theme.colors.textTertiary
            highlightRadius: 20
            tooltip: "Очистить поиск"
            onClicked: {
                root.query.clear()
                root.changed("")
            }
        }
    }
}
