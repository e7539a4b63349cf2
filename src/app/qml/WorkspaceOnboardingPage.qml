import QtQuick
import Quillora

// The gate shown when the account has no usable workspace.
Rectangle {
    property string title: ""

    color: Theme.colors.background

    AppText {
        anchors.centerIn: parent
        text: "Нет доступного пространства"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        textStyle: Theme.typography.headlineSmall
        color: Theme.colors.textSecondary
        font.pixelSize: 28
    }
}
