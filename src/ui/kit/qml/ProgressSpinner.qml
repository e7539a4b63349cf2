import QtQuick
import Quillora

// The indeterminate progress indicator: 16 x 16, 2 px stroke, the arc growing and shrinking
// while it turns.
ProgressRing {
    id: ring
    implicitWidth: 16
    implicitHeight: 16
    strokeWidth: 2
    color: Theme.colors.textSecondary
    sweep: 270

    RotationAnimator on rotation {
        from: 0; to: 360; duration: 1333
        loops: Animation.Infinite
        running: ring.visible
    }
    SequentialAnimation on sweep {
        running: ring.visible
        loops: Animation.Infinite
        NumberAnimation { from: 60; to: 270; duration: 666; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 270; to: 60; duration: 666; easing.type: Easing.InOutCubic }
    }
}
