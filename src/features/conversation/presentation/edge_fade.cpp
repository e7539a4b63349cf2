/*
 * Turns two insets given in the height's own unit into fractions of that height.
 */
#include "features/conversation/presentation/edge_fade.h"

#include <algorithm>
#include <cmath>

namespace quillora {

std::optional<EdgeFadeStops> edgeFadeStops(double height, double top, double bottom)
{
    if (!std::isfinite(height) || !(height > 0))
        return std::nullopt;
    const double insets = top + bottom;
    // Height 100 with insets 150 and 50 scales by 0.5, so both stops meet at 0.75.
    const double scale = height < insets ? height / insets : 1.0;
    const double a = std::clamp(top * scale / height, 0.0, 1.0);
    const double b = 1.0 - std::clamp(bottom * scale / height, 0.0, 1.0);
    return EdgeFadeStops{a, b};
}

} // namespace quillora
