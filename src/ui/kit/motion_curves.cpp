#include "ui/kit/motion_curves.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

double bezier(double a, double b, double m)
{
    // One coordinate of the cubic from 0 to 1 through control values a and b.
    return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}

} // namespace

double CubicCurve::transform(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0.0 || t == 1.0)
        return t;
    // Find the parameter whose x is t by bisection (x grows with the parameter for every
    // curve whose x control values lie in [0, 1]), then read y there.
    double low = 0;
    double high = 1;
    double mid = t;
    for (int i = 0; i < 48; ++i) {
        mid = (low + high) / 2;
        const double x = bezier(x1, x2, mid);
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? low : high) = mid;
    }
    return bezier(y1, y2, mid);
}

QVariantList CubicCurve::toBezierList() const
{
    return {x1, y1, x2, y2, 1.0, 1.0};
}

} // namespace quillora
