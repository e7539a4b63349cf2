import QtQuick
import Quillora

// A rail of three buttons on the inset surface: selected, unread and plain.
Rectangle {
    color: Theme.colors.insetSurface
    width: 58
    height: 200

    Column {
        x: 8
        y: 14
        spacing: 12
        RailButton { glyph: 0xE116; label: "Чаты"; selected: true; unread: 3 }
        RailButton { glyph: 0xE0E2; label: "Ветки"; unread: 120 }
        RailButton { objectName: "plain"; glyph: 0xE154; label: "Настройки" }
    }
}
