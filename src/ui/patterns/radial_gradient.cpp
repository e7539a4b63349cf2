/*
 * Turns colours into premultiplied bytes and evaluates three-stop radial gradients. A style is
 * placed on a box to get pixel units, then sampled by distance from the centre; colours stay
 * unpremultiplied until a dot's bytes are made.
 */
#include "ui/patterns/radial_gradient.h"

#include "ui/patterns/dot_sprite.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace quillora {

PremultipliedColor PremultipliedColor::of(const QColor &color, double opacity)
{
    const QColor rgb = color.toRgb();
    const double alpha = std::clamp(rgb.alphaF() * opacity, 0.0, 1.0);
    const auto channel = [alpha](double value) {
        // Alpha is applied before the single rounding, so no channel exceeds the alpha byte:
        // opaque white at opacity 0.5 gives 128 in all four.
        return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * alpha * 255.0));
    };
    return {channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()),
            static_cast<std::uint8_t>(std::lround(alpha * 255.0))};
}

PlacedRadialGradient placeGradient(const RadialGradientStyle &gradient, QSizeF box)
{
    const double shorter = std::min(box.width(), box.height());
    return {QPointF(box.width() / 2 * (1 + gradient.center.x()), box.height() / 2 * (1 + gradient.center.y())),
            gradient.radius * shorter, gradient.colors, gradient.stops};
}

QColor PlacedRadialGradient::colorAtFraction(double t) const
{
    if (t <= stops[0])
        return colors[0];
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i]) {
            const double span = stops[i] - stops[i - 1];
            // Stops must ascend for this search to work. With stops 0, 0.54 and 1, t = 0.77 lies
            // halfway between the last two colours.
            const double local = span > 0 ? (t - stops[i - 1]) / span : 1.0;
            const QColor a = colors[i - 1].toRgb();
            const QColor b = colors[i].toRgb();
            const auto mix = [local](double x, double y) { return x + (y - x) * local; };
            return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                                    float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
        }
    }
    return colors.back();
}

QColor PlacedRadialGradient::colorAt(QPointF point) const
{
    const double distance = QLineF(center, point).length();
    // A radius of zero, as from an empty box, counts as the outer end instead of dividing by zero.
    return colorAtFraction(radius > 0 ? distance / radius : 1.0);
}

} // namespace quillora
