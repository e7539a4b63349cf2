import QtQuick
import Quillora

// The sign-in screen's background: a slowly drifting lattice of dots with a soft glow that
// follows the pointer (see PatternBackground).
PatternBackground {
    brand: true
}
