import QtQuick
import Quillora

// A settings section pushed as a page of its own (the compact layout), or the workspace
// switcher pushed from the workspace item: its back takes the page off again.
SettingsSectionContent {
    id: page
    implicitWidth: 480
    implicitHeight: 800
    onCloseRequested: if (Kit.pages) Kit.pages.pop()
}
