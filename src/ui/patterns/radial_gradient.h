#pragma once
// A three-stop radial gradient laid over a box, as the patterns use them: the centre in
// alignment units ((-1, -1) is the top-left corner, (1, 1) the bottom-right) and the radius as a
// fraction of the box's shorter side. Colours are interpolated unpremultiplied, channel by
// channel; beyond the radius the last colour continues.

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <array>

namespace quillora {

struct RadialGradientStyle {
    QPointF center;
    double radius = 1;
    std::array<QColor, 3> colors;
    std::array<double, 3> stops{0, 0.5, 1};
    bool operator==(const RadialGradientStyle &) const = default;
};

// The gradient placed on one box: centre and radius in logical pixels.
struct PlacedRadialGradient {
    QPointF center;
    double radius = 1;
    std::array<QColor, 3> colors;
    std::array<double, 3> stops{0, 0.5, 1};
    bool operator==(const PlacedRadialGradient &) const = default;

    // The colour at `point` (unpremultiplied).
    QColor colorAt(QPointF point) const;
    // The colour at `t` (0 at the centre, 1 at the radius and beyond).
    QColor colorAtFraction(double t) const;
};

PlacedRadialGradient placeGradient(const RadialGradientStyle &gradient, QSizeF box);

} // namespace quillora
