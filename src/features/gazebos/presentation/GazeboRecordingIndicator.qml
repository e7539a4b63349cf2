import QtQuick
import Quillora

// The call screen's recording mark: the full GazeboRecordingStatus while the model (a
// GazeboRecordingIndicatorModel) reports an active recording with a known start; otherwise an
// empty box.
Item {
    id: root
    property QtObject model: null
    readonly property bool shown: model !== null && model.shown

    implicitWidth: shown ? status.implicitWidth : 0
    implicitHeight: shown ? status.implicitHeight : 0

    GazeboRecordingStatus {
        id: status
        visible: root.shown
        duration: root.model ? root.model.duration : ""
    }
}
