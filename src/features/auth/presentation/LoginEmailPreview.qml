import QtQuick
import Quillora

// The still picture of the e-mail step that lies under the other sign-in steps and shows while
// a step is dragged away: logo, title block, divider, a 48 px field-shaped box in hoverSurface
// with a 1 px border and the hint "Почта", and a disabled "Продолжить" button.
Rectangle {
    id: preview
    color: Theme.colors.hoverSurface
    Accessible.ignored: true

    Column {
        id: column
        width: Math.min(360, preview.width - 48)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(32, Math.round((preview.height - height) / 2))
        spacing: 0

        LoginHeader { width: column.width; showsLogo: true; subtitle: "" }
        Rectangle {
            width: column.width
            height: 48
            radius: 12
            color: Theme.colors.hoverSurface
            border.width: 1
            border.color: Theme.colors.border
            AppText {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Почта"
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.textSubtle
            }
        }
        Item { width: 1; height: 16 }
        FlatButton { width: column.width; label: "Продолжить"; hasAction: false }
    }
}
