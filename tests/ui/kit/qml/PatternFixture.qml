import QtQuick
import Quillora

// The three pattern backgrounds side by side, each with a label over it; the conversation
// pattern's content has a hover-taking area so tests see the pattern still follows the mouse.
Rectangle {
    color: Theme.colors.background
    width: 1000
    height: 520

    ChatDotPattern {
        objectName: "chat"
        x: 0
        y: 0
        width: 480
        height: 320
        AppText { x: 16; y: 12; text: "Переписка"; textStyle: Theme.typography.cardTitle }
        MouseArea {
            objectName: "chat-hover-area"
            anchors.fill: parent
            hoverEnabled: true
        }
    }
    BrandDotPattern {
        objectName: "brand"
        x: 500
        y: 0
        width: 500
        height: 320
        AppText { anchors.centerIn: parent; text: "Quillora"; textStyle: Theme.typography.headlineSmall }
    }
    ProfileHeaderBackground {
        objectName: "profile"
        x: 0
        y: 340
        width: 480
        height: 160
        AppText { x: 24; anchors.verticalCenter: parent.verticalCenter; text: "Анна Петрова"; textStyle: Theme.typography.titleSmall }
    }
    ChatDotPattern {
        objectName: "empty"
        x: 500
        y: 340
        width: 0
        height: 160
    }
}
