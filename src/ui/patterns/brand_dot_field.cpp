/*
 * Computes the geometry and shading of the brand dots, their glow and vignette, and a still
 * profile mesh, keeping no state between calls. For the moving lattice, the motion value gives a
 * pose: its strength scales the dot gradient and its shift moves the dots. The highlight has its
 * own chain: a pointer position becomes a target in fractions of the box, settling steps towards
 * it, and the glow turns the result back into pixels.
 */
#include "ui/patterns/brand_dot_field.h"

#include "ui/theme/app_color_palette.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillora {

namespace {

constexpr double kLatticeSpacing = 24;

// Adds the dots of one staggered lattice: rows from `firstY` while below `bottom`, each from
// `firstX` (plus 12 on every other row, starting with the second) while left of `right`.
void addLattice(double firstX, double firstY, double right, double bottom, float radius,
                const PlacedRadialGradient &shading, std::vector<DotSprite> &out)
{
    int row = 0;
    for (double y = firstY; y < bottom; y += kLatticeSpacing, ++row) {
        const double shift = row % 2 == 1 ? 12 : 0;
        for (double x = firstX + shift; x < right; x += kLatticeSpacing) {
            const QPointF centre(x, y);
            // The gradient is sampled once, at the dot's centre, so a dot has one flat colour and
            // the shading shows only from dot to dot.
            out.push_back({float(x), float(y), radius, PremultipliedColor::of(shading.colorAt(centre))});
        }
    }
}

} // namespace

BrandLatticePose brandLatticePose(double value)
{
    // Values 0 and 1 give the same pose up to rounding, so the cycle repeats without a jump. At
    // 0.25 the strength peaks at 0.94 and the shift is (0, 7).
    const double phi = 2 * std::numbers::pi * value;
    return {0.82 + 0.12 * std::sin(phi), QPointF(9 * std::cos(phi), 7 * std::sin(phi))};
}

RadialGradientStyle brandDotShading(const AppColorPalette &colors, double strength)
{
    // Strength scales the core and mid alphas but not the edge: a core alpha of 46 becomes 43 at
    // strength 0.94 (43.24 rounded).
    return {{-0.38, -0.34},
            1.18,
            {withOpacity(colors.brandDotCore, colors.brandDotCore.alphaF() * strength),
             withOpacity(colors.brandDotMid, colors.brandDotMid.alphaF() * strength),
             colors.brandDotEdge},
            {0, 0.54, 1}};
}

void layoutBrandDots(QSizeF size, double value, const AppColorPalette &colors,
                     std::vector<DotSprite> &out)
{
    out.clear();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const BrandLatticePose pose = brandLatticePose(value);
    const PlacedRadialGradient shading = placeGradient(brandDotShading(colors, pose.strength), size);
    // The shift is at most 9 px across and 7 px down, so starting one 24 px cell outside keeps the
    // left and top edges covered: at value 0 the rows begin at x = -15 and, staggered, -3.
    addLattice(pose.shift.x() - kLatticeSpacing, pose.shift.y() - kLatticeSpacing,
               size.width() + kLatticeSpacing, size.height() + kLatticeSpacing,
               float(kBrandDotRadius), shading, out);
}

PlacedRadialGradient brandGlow(const AppColorPalette &colors, QPointF highlight, QSizeF size)
{
    const double radius = 0.72 * std::min(size.width(), size.height());
    // The last stop keeps the glow's RGB at alpha 0, so the unpremultiplied blend fades it out
    // without pulling it towards black.
    return {QPointF(highlight.x() * size.width(), highlight.y() * size.height()),
            radius,
            {colors.brandGlow, colors.brandGlowMid, withOpacity(colors.brandGlow, 0)},
            {0, 0.5, 1}};
}

RadialGradientStyle brandVignette(const AppColorPalette &colors)
{
    return {{0, 0}, 1.08, {QColor(Qt::transparent), colors.brandVignette, colors.brandVignetteEdge}, {0, 0.62, 1}};
}

std::optional<QPointF> brandHighlightTarget(QPointF position, QSizeF size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    // A pointer outside the box sticks to the nearest edge: (-20, 50) in a 100 by 100 box gives
    // (0, 0.5).
    return QPointF(std::clamp(position.x() / size.width(), 0.0, 1.0),
                   std::clamp(position.y() / size.height(), 0.0, 1.0));
}

QPointF settleBrandHighlight(QPointF highlight, QPointF target)
{
    // Each step leaves 92 % of the distance, so steps alone would only approach the target. From
    // 0.5 away, 75 steps bring it under 0.001 and the next returns the target exactly.
    if (QLineF(highlight, target).length() >= 0.001)
        return highlight + (target - highlight) * 0.08;
    return target;
}

void layoutProfileMeshDots(QSizeF size, std::vector<DotSprite> &out)
{
    out.clear();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Equal colours at the first two stops hold the white at alpha 42 out to 66 % of the radius;
    // the fade happens beyond that.
    const RadialGradientStyle shading{{0.62, -0.52},
                                     1.05,
                                     {QColor::fromRgba(0x2AFFFFFF), QColor::fromRgba(0x2AFFFFFF),
                                      QColor::fromRgba(0x00FFFFFF)},
                                     {0, 0.66, 1}};
    // This lattice never shifts, so it starts half a cell inside the box and needs no margin
    // around it.
    addLattice(12, 12, size.width(), size.height(), 0.9f, placeGradient(shading, size), out);
}

RadialGradientStyle profileHeaderHighlight()
{
    return {{-0.72, -0.82},
            1.08,
            {QColor::fromRgba(0x1FFFFFFF), QColor::fromRgba(0x0DFFFFFF), QColor::fromRgba(0x00FFFFFF)},
            {0, 0.52, 1}};
}

RadialGradientStyle profileHeaderDepth()
{
    return {{0.7, 1.0},
            1.1,
            {QColor(Qt::transparent), QColor::fromRgba(0x0A000000), QColor::fromRgba(0x1F000000)},
            {0, 0.6, 1}};
}

} // namespace quillora
