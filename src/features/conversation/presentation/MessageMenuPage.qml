import QtQuick
import Quillora

// The touch form of the message menu (an album tile's long press): the window dimmed (black at
// 54 %; the blur of the product needs shaders, so the dim stands alone here), a tap anywhere
// outside closing it ("Закрыть меню сообщения"), and around the pressed item, centred in the
// window as MessageMenuGeometry places them: the reaction strip, the lifted copy and the card of
// rows (196–280 px, radius 14, the danger rows last after a divider). A row closes the page with
// {row}, an emoji with {emoji}; the caller runs it once the page has gone. Fades 120 ms in and
// 100 ms out.
Item {
    id: page
    property var rows: []
    property int dividerAfter: -1
    property var strip: undefined
    property rect anchor: Qt.rect(0, 0, 0, 0)
    property bool alignEnd: false
    property real subjectInset: 0
    property var subject: ({})
    property int _fadeMs: 120
    signal finished(var result)
    signal dismissed()

    objectName: "message-menu-page"
    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: page.dismissed()

    MessageMenuGeometry { id: geometry }
    readonly property bool hasStrip: strip !== undefined && strip !== null
    readonly property bool hasSubject: subject !== undefined && (subject.source || "").length > 0
    readonly property var placed: geometry.place(width, height, 0, 0, anchor, alignEnd, subjectInset,
                                                 hasStrip ? Qt.size(stripView.width, stripView.height) : Qt.size(0, 0),
                                                 hasSubject ? Qt.size(anchor.width, anchor.height) : Qt.size(0, 0),
                                                 rows.length > 0 ? Qt.size(card.width, card.implicitHeight) : Qt.size(0, 0))

    AppButton {
        objectName: "message-menu-barrier"
        anchors.fill: parent
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Закрыть меню сообщения"
        onClicked: page.dismissed()
        background: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    }

    Image {
        objectName: "message-menu-selected-subject"
        visible: page.hasSubject && page.placed.subject !== undefined
        x: visible ? page.placed.subject.x : 0
        y: visible ? page.placed.subject.y : 0
        width: visible ? page.placed.subject.width : 0
        height: visible ? page.placed.subject.height : 0
        source: page.hasSubject ? page.subject.source : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        Accessible.ignored: true
    }

    ReactionStrip {
        id: stripView
        visible: page.hasStrip
        x: page.placed.strip !== undefined ? page.placed.strip.x : 0
        y: page.placed.strip !== undefined ? page.placed.strip.y : 0
        choices: page.hasStrip ? page.strip.choices : []
        chosen: page.hasStrip ? page.strip.chosen : ""
        listWidth: Math.min(page.width - 32, 320)
        initialOffset: page.hasStrip ? page.strip.initialOffset : 0
        onPicked: (emoji) => page.finished({ emoji: emoji })
    }

    Rectangle {
        id: card
        objectName: "message-menu-card"
        visible: page.rows.length > 0 && page.placed.card !== undefined
        x: visible ? page.placed.card.x : 0
        y: visible ? page.placed.card.y : 0
        width: Math.max(196, Math.min(280, cardColumn.widest + 32))
        implicitHeight: cardColumn.implicitHeight + 12
        height: visible ? page.placed.card.height : 0
        radius: 14
        color: Theme.colors.menuSurface
        clip: true
        Flickable {
            anchors.fill: parent
            contentHeight: cardColumn.implicitHeight + 12
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: cardColumn
                property real widest: 0
                y: 6
                width: card.width
                Repeater {
                    model: page.rows
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: cardColumn.width
                        Rectangle {
                            visible: entry.index === page.dividerAfter
                            width: parent.width
                            height: visible ? 1 : 0
                            color: Theme.styles.dividerColor
                        }
                        AppButton {
                            id: rowButton
                            objectName: "message-menu-row-" + entry.index
                            width: parent.width
                            height: 44
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.MenuItem
                            Accessible.name: entry.modelData.label
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: page.finished({ row: entry.index })
                            background: Rectangle {
                                color: Theme.colors.textPrimary
                                opacity: rowButton.pressed ? 0.1 : (rowButton.hovered || rowButton.visualFocus) ? 0.06 : 0
                            }
                            contentItem: Row {
                                leftPadding: 16
                                spacing: 12
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: entry.modelData.icon
                                    size: 16
                                    color: entry.modelData.danger ? Theme.colors.danger : Theme.colors.textSecondary
                                }
                                AppText {
                                    id: label
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.modelData.label
                                    font.pixelSize: 14
                                    lineHeight: Math.round(14 * 1.3)
                                    color: entry.modelData.danger ? Theme.colors.danger : Theme.colors.textPrimary
                                    Component.onCompleted: cardColumn.widest = Math.max(cardColumn.widest, implicitWidth + 28)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    Component.onCompleted: forceActiveFocus()
}
