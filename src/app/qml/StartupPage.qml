import QtQuick
import Quillora

// The start-up route: the placeholder shown while the stored sign-in is restored.
StartupScreen {
    property string title: ""
}
