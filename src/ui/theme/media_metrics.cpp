/*
 * Derives the drawing limits from one factor that depends on the window width, and fits an item
 * into limits the caller passes in.
 */
#include "ui/theme/media_metrics.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {
double factorOn(double windowWidth)
{
    return (std::isnan(windowWidth) || windowWidth >= 600) ? 0.715 : 0.55;
}
} // namespace

double messageMediaMaxWidthOn(double windowWidth)
{
    return 420 * factorOn(windowWidth);
}

double messageMediaMaxHeightOn(double windowWidth)
{
    return 560 * factorOn(windowWidth);
}

QSizeF messageMediaSize(std::optional<int> width, std::optional<int> height,
                        double fallbackAspect, double maxWidth, double maxHeight)
{
    if (width && height && *width >= 1 && *height >= 1) {
        // The smaller of the two ratios wins, which keeps the aspect: 1000 x 2000 within 300.3 x
        // 400.4 scales by 0.2002 to 200.2 x 400.4.
        const double scale = std::clamp(maxWidth / *width, 0.0, maxHeight / *height);
        return {*width * scale, *height * scale};
    }
    return {maxWidth, maxWidth / fallbackAspect};
}

} // namespace quillora
