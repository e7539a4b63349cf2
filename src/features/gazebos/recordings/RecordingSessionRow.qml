import QtQuick
import Quillora

// One recording session in a list: a sound-wave icon, the date as title, the availability as
// subtitle and a chevron. A click or Enter opens it.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    signal activated()

    implicitHeight: 60
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    // Read as "05.03.2026  09:07, Готова", as the row shows it.
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title
    Accessible.onPressAction: row.activated()
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: hover.hovered ? Theme.colors.hoverSurface : "transparent"
    }
    FocusRing { shown: row.activeFocus; controlRadius: 10 }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.activated() }
    Icon {
        id: wave
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: 0xE55B
        size: 22
        color: Theme.colors.accent
    }
    Column {
        anchors.left: wave.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            text: row.title
            font.pixelSize: 15
            color: Theme.colors.textPrimary
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        AppText {
            width: parent.width
            text: row.subtitle
            font.pixelSize: 13
            color: Theme.colors.textSecondary
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    Icon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: 0xE06F
        size: 18
        color: Theme.colors.textTertiary
    }
}
