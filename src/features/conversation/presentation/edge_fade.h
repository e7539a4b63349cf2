#pragma once
// The stops of the fade that lets messages melt away under the header and above the composer:
// transparent at 0, opaque from `a` to `b`, transparent at 1. When the height is smaller than
// both insets together the stops shrink in proportion and never cross.

#include <optional>

namespace quillora {

struct EdgeFadeStops {
    double a = 0;
    double b = 1;
    bool operator==(const EdgeFadeStops &) const = default;
};

// None when the height is not a finite number above 0 (the child is then drawn unmasked).
std::optional<EdgeFadeStops> edgeFadeStops(double height, double top, double bottom);

} // namespace quillora
