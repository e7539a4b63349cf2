import QtQuick
import Quillora

// The background of conversations, message context, group and contact headers and the empty
// gazebo pane: a still grid of dots that swells and parts around the mouse pointer and sends
// rings through the grid where it moved (see PatternBackground).
PatternBackground {
    brand: false
}
