import QtQuick
import Quillora

// The box shadows of the rounded shape of its parent (or of `shape`): place it first among
// the shape's children, or as a sibling below it.
BoxShadows {
    property Item shape: parent
    x: (shape === parent ? 0 : shape.x) - extent
    y: (shape === parent ? 0 : shape.y) - extent
    width: shape.width + 2 * extent
    height: shape.height + 2 * extent
    z: -1
}
