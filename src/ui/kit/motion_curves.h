#pragma once
// The named animation curves as cubic Bézier control points (the curve runs from (0, 0) to
// (1, 1) through (x1, y1) and (x2, y2)), for C++ that evaluates a curve itself and for QML's
// `easing.bezierCurve` (Theme.curves).

#include <QVariantList>

namespace quillora {

struct CubicCurve {
    double x1, y1, x2, y2;

    // The curve's value at `t` (0 to 1, clamped).
    double transform(double t) const;
    // [x1, y1, x2, y2, 1, 1], the form QML's easing.bezierCurve takes.
    QVariantList toBezierList() const;
};

namespace curves {
inline constexpr CubicCurve linear{0.0, 0.0, 1.0, 1.0};
inline constexpr CubicCurve easeOut{0.0, 0.0, 0.58, 1.0};
inline constexpr CubicCurve easeIn{0.42, 0.0, 1.0, 1.0};
inline constexpr CubicCurve easeInOut{0.42, 0.0, 0.58, 1.0};
inline constexpr CubicCurve easeOutCubic{0.215, 0.61, 0.355, 1.0};
inline constexpr CubicCurve easeInCubic{0.55, 0.055, 0.675, 0.19};
inline constexpr CubicCurve easeInOutCubic{0.645, 0.045, 0.355, 1.0};
inline constexpr CubicCurve fastOutSlowIn{0.4, 0.0, 0.2, 1.0};
inline constexpr CubicCurve easeOutBack{0.175, 0.885, 0.32, 1.275};
inline constexpr CubicCurve linearToEaseOut{0.35, 0.91, 0.33, 0.97};
} // namespace curves

} // namespace quillora
