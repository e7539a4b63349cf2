import QtQuick
import Quillora

// The bottom bar's selection pill: 1/n of the bar wide and the bar's full height, rounded, in
// the glass interactive fill, at the horizontal alignment HomeRules.pillAlignment gives (−1 the
// left end, +1 the right end; an index of −1 rests on the first tab). It moves over 420 ms with
// an ease-out-back curve and takes no pointer input.
Item {
    id: root
    property int count: 4
    property int index: 0
    readonly property real alignment: HomeRules.pillAlignment(count, index)
    property real shownAlignment: alignment
    Behavior on shownAlignment {
        NumberAnimation {
            duration: 420
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.curves.easeOutBack
        }
    }

    objectName: "bottom-bar-selection"
    enabled: false

    Rectangle {
        id: pill
        objectName: "bottom-bar-selection-pill"
        width: root.count > 0 ? root.width / root.count : root.width
        height: root.height
        radius: height / 2
        color: Theme.glass.interactiveFill
        // Alignment a puts the pill's centre at (a + 1) / 2 of the free travel. The alignment
        // itself moves, so a change of the bar's width places the pill at once.
        x: (root.shownAlignment + 1) / 2 * (root.width - width)
    }
}
