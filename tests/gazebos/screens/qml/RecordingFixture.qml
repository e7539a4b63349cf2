import QtQuick
import Quillora

// The recording mark: the call screen's indicator (full) over `indicator`, and the compact form
// of a gazebo row with the duration of `ticker`.
Rectangle {
    id: root
    property QtObject indicator: null
    property QtObject ticker: null
    color: Theme.colors.background
    Column {
        x: 24
        y: 24
        spacing: 20
        GazeboRecordingIndicator {
            objectName: "indicator"
            model: root.indicator
        }
        GazeboRecordingStatus {
            objectName: "compact"
            compact: true
            duration: root.ticker ? root.ticker.duration : ""
        }
    }
}
