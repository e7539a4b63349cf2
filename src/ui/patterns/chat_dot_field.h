#pragma once
// The conversation background's grid of dots: where each dot lies, how the mouse pointer's halo
// swells and pushes the dots near it, and how the rings left along the pointer's path spread
// through the grid. Pure functions of the pattern's state; the ChatDotField item draws what they
// return.

#include "ui/patterns/dot_sprite.h"
#include "ui/patterns/radial_gradient.h"
#include "ui/theme/app_theme_extensions.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <span>
#include <vector>

namespace quillora {

class AppChatBackgroundTokens;

// One point of the pointer's trail: where it was and when (milliseconds of the pattern's clock).
struct ChatTrailPoint {
    QPointF position;
    qint64 timeMs = 0;
    bool operator==(const ChatTrailPoint &) const = default;
};

inline constexpr qint64 kChatTrailLifeMs = 560;    // a ring spreads and fades over this time
inline constexpr int kChatTrailMaxPoints = 8;      // 7 kept plus the new one
inline constexpr double kChatTrailMinStep = 20;    // pointer moves shorter than this leave none
inline constexpr int kChatEmphasisMs = 180;
inline constexpr double kChatDotSpacing = 24;

// _addTrailPoint: drops points 560 ms old or older, keeps the 7 newest, appends (q, now).
void addChatTrailPoint(std::vector<ChatTrailPoint> &trail, QPointF q, qint64 nowMs);

// Whether a move from `previous` to `next` leaves a trail point (at `previous`): only when
// motion is not reduced and the pointer moved 20 px or more.
bool leavesTrailPoint(const std::optional<QPointF> &previous, QPointF next, bool reducedMotion);

// What the dots are drawn from in one frame.
struct ChatDotFrame {
    std::optional<QPointF> pointer;
    double emphasis = 0; // already eased (ease-out-cubic)
    std::span<const ChatTrailPoint> trail;
    qint64 nowMs = 0;
    AppChatDotMotionTokens motion;
};

// The influence of the pointer and the trail on one dot: `weight` (0 to 1) swells it and
// `offset` moves it (at most `maxOffset` long).
struct ChatDotInfluence {
    double weight = 0;
    QPointF offset;
};
ChatDotInfluence chatDotInfluence(QPointF dot, const ChatDotFrame &frame);

// The opacity factor of the row at `y`: 1 down to 65 % of the height, then fading to 0 at the
// bottom edge.
double chatRowFade(double y, double height);

// Every dot of a `size` box, in rows from the top (nothing for an empty box). Reuses `out`.
void layoutChatDots(QSizeF size, const ChatDotFrame &frame, const QColor &dotColor,
                    std::vector<DotSprite> &out);

// The layers under and over the dots.
RadialGradientStyle chatCornerHighlight(const AppChatBackgroundTokens &tokens);
RadialGradientStyle chatDepthShading(const AppChatBackgroundTokens &tokens);

} // namespace quillora
