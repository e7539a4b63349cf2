#pragma once
// The sign-in screen's brand pattern: a staggered lattice of dots that circles slowly once every
// 22 s, shaded by one gradient over the whole area, under a glow that follows the pointer and a
// vignette. Pure functions of the motion value and the highlight; the BrandDotField item draws
// what they return.

#include "ui/patterns/dot_sprite.h"
#include "ui/patterns/radial_gradient.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace quillora {

class AppColorPalette;

inline constexpr int kBrandCycleMs = 22'000;
inline constexpr double kBrandStillPhase = 0.18;       // where the lattice stands without motion
inline constexpr QPointF kBrandHighlightRest{0.5, 0.35}; // fractions of the area
inline constexpr double kBrandDotRadius = 1.1;

// The lattice at motion value `value` (0 to 1): phase φ = 2π·value, strength b = 0.82 + 0.12 sin φ,
// and the lattice's shift (9 cos φ, 7 sin φ).
struct BrandLatticePose {
    double strength = 0;
    QPointF shift;
};
BrandLatticePose brandLatticePose(double value);

// Every dot of a `size` box at motion value `value`, shaded by the dot gradient. Reuses `out`.
void layoutBrandDots(QSizeF size, double value, const AppColorPalette &colors,
                     std::vector<DotSprite> &out);

// The gradient the dots are painted with at lattice strength `strength`.
RadialGradientStyle brandDotShading(const AppColorPalette &colors, double strength);
// The glow around the highlight (fractions of `size`), placed on `size`.
PlacedRadialGradient brandGlow(const AppColorPalette &colors, QPointF highlight, QSizeF size);
RadialGradientStyle brandVignette(const AppColorPalette &colors);

// _moveHighlight: the target for a pointer at `position` of a `size` box, clamped to the box;
// none while the box has no area.
std::optional<QPointF> brandHighlightTarget(QPointF position, QSizeF size);
// _settleHighlight: one tick's step of the highlight towards the target (8 % of the way while
// they are 0.001 or more apart, then onto the target).
QPointF settleBrandHighlight(QPointF highlight, QPointF target);

// The settings overview header's still mesh: dots of radius 0.9 shaded by a white gradient.
void layoutProfileMeshDots(QSizeF size, std::vector<DotSprite> &out);
RadialGradientStyle profileHeaderHighlight();
RadialGradientStyle profileHeaderDepth();

} // namespace quillora
