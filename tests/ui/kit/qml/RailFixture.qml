import QtQuick
import Quillora

// A rail of three buttons on the inset surface: selected with an unread badge, highlighted with
// "99+", and plain.
Rectangle {
    color: Theme.colors.insetSurface
    width: 58
    height: 200

    Column {
        x: 8
        y: 14
        spacing: 12
        RailButton { glyph: 0xE565; label: "Чаты"; selected: true; unread: 3 }
        RailButton { glyph: 0xE40D; label: "Ветки"; unread: 120; highlighted: true }
        RailButton { objectName: "plain"; glyph: 0xE154; label: "Настройки" }
    }
}
