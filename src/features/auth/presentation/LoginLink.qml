import QtQuick
import Quillora

// A text link under the sign-in screen's submit button: textSecondary with the hand pointer
// while enabled, at opacity 0.5 with the ordinary pointer while disabled (the resend link
// during its countdown, both while an operation runs), when screen readers also hear it
// disabled. The keyboard reaches it with Tab while enabled and follows it with Enter or Space.
AppText {
    id: link
    property bool active: true
    signal activated()

    enabled: active
    color: Theme.colors.textSecondary
    opacity: active ? 1 : 0.5
    horizontalAlignment: Text.AlignHCenter
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: if (active) activated()
    AccessibleEnabledState.reported: true
    activeFocusOnTab: active
    Keys.onReturnPressed: if (active) activated()
    Keys.onEnterPressed: if (active) activated()
    Keys.onSpacePressed: if (active) activated()

    FocusRing {
        shown: link.activeFocus
        controlRadius: 8
    }

    MouseArea {
        anchors.fill: parent
        enabled: link.active
        cursorShape: link.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: link.activated()
    }
}
