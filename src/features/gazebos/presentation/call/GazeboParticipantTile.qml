import QtQuick
import Quillora

// One person of the call ("gazebo-participant-tile-" + identity): a surface with corners of 18
// and a 3 px border, green while the person speaks with the microphone on (120 ms, ease in-out
// cubic); the 76 px avatar with the initials and the online dot in the middle; the name pill
// 8 from the bottom right (" (вы)" for oneself); for people in the media room, the microphone
// badge 8 from the top left. Assistive technology sees one node named after the person. The
// values are the participants model's roles of the row.
Rectangle {
    id: tile
    required property string identity
    required property string title
    required property string initials
    required property bool speakingLit
    required property bool muted
    required property bool inMediaRoom
    required property string accessibleName
    required property string microphoneLabel

    objectName: "gazebo-participant-tile-" + identity
    radius: 18
    color: Theme.colors.cardSurface
    border.width: 3
    border.color: speakingLit ? Theme.colors.success : Theme.colors.cardSurface
    Behavior on border.color {
        ColorAnimation {
            duration: 120
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.curves.easeInOutCubic
        }
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    Avatar {
        anchors.centerIn: parent
        size: 76
        statusSize: 16
        seed: tile.identity
        initials: tile.initials
        online: true
        surface: Theme.colors.cardSurface
        Accessible.ignored: true
    }
    Rectangle {
        objectName: "gazebo-participant-microphone-" + tile.identity
        visible: tile.inMediaRoom
        x: 8
        y: 8
        width: 30
        height: 30
        radius: 15
        color: Theme.colors.cardSurface
        Accessible.ignored: true
        Icon {
            anchors.centerIn: parent
            glyph: tile.muted ? 0xE119 : 0xE118
            size: 17
            color: tile.muted ? Theme.colors.textMuted : "white"
        }
    }
    Rectangle {
        objectName: "gazebo-participant-name-" + tile.identity
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: Math.min(name.implicitWidth + 20, tile.width - 16)
        height: 26
        radius: 13
        color: Qt.rgba(Theme.colors.cardSurface.r, Theme.colors.cardSurface.g,
                       Theme.colors.cardSurface.b, 0.9)
        Accessible.ignored: true
        AppText {
            id: name
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 20)
            text: tile.title
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
