/*
 * Lays out the conversation background's dots for one frame from a pointer, an emphasis and a
 * trail that the caller supplies. The trail helpers decide which moves leave a ring and keep the
 * list short; the layout finds the band of rows that the pointer or a live ring can reach and
 * computes the influence only there. Ring ages are plain time differences, so the trail's times
 * and the frame's must come from one clock.
 */
#include "ui/patterns/chat_dot_field.h"

#include "ui/theme/app_tokens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillora {

void addChatTrailPoint(std::vector<ChatTrailPoint> &trail, QPointF q, qint64 nowMs)
{
    // Expired points go first so that the cap counts live ones only. Points are appended in time
    // order, so the front is the oldest: 8 live points lose one, and the new one makes 8 again.
    std::erase_if(trail, [nowMs](const ChatTrailPoint &p) { return nowMs - p.timeMs >= kChatTrailLifeMs; });
    const auto keep = static_cast<std::size_t>(kChatTrailMaxPoints - 1);
    if (trail.size() > keep)
        trail.erase(trail.begin(), trail.end() - static_cast<std::ptrdiff_t>(keep));
    trail.push_back({q, nowMs});
}

bool leavesTrailPoint(const std::optional<QPointF> &previous, QPointF next, bool reducedMotion)
{
    if (reducedMotion || !previous)
        return false;
    const QPointF d = next - *previous;
    // Squared lengths avoid a square root; a move of (12, 16) gives 400, exactly 20 px, and
    // counts.
    return QPointF::dotProduct(d, d) >= kChatTrailMinStep * kChatTrailMinStep;
}

ChatDotInfluence chatDotInfluence(QPointF dot, const ChatDotFrame &frame)
{
    const AppChatDotMotionTokens &m = frame.motion;
    const double reach2 = m.radius * m.radius;
    ChatDotInfluence result;
    if (frame.pointer && frame.emphasis > 0) {
        const QPointF away = dot - *frame.pointer;
        const double d2 = QPointF::dotProduct(away, away);
        if (d2 < reach2) {
            const double width = m.falloff * m.radius;
            result.weight = frame.emphasis * std::exp(-d2 / (2 * width * width));
            // The push scales the distance vector itself, so it is zero right under the pointer,
            // where there is no direction to push in.
            result.offset = away * (result.weight * m.push);
        }
    }
    for (const ChatTrailPoint &point : frame.trail) {
        const double age = static_cast<double>(frame.nowMs - point.timeMs);
        if (age >= kChatTrailLifeMs)
            continue;
        const QPointF out = dot - point.position;
        const double d2 = QPointF::dotProduct(out, out);
        if (d2 >= reach2)
            continue;
        const double d = std::sqrt(d2);
        const double progress = age / kChatTrailLifeMs;
        // The ring's front has travelled radius × progress, half the radius at 280 ms. g is the
        // dot's distance beyond that front, negative when the front has passed it.
        const double g = d - m.radius * progress;
        const double strength = std::exp(-g * g / (2 * m.ringWidth * m.ringWidth)) * (1 - progress);
        // Weights take the maximum while offsets add up, so overlapping rings never swell a dot
        // more than the strongest one does.
        result.weight = std::max(result.weight, strength);
        if (d > m.epsilon) {
            // Dots ahead of the front are drawn back towards the ring's origin and dots behind it
            // pushed outwards, so they gather at the front. The epsilon test keeps the division by
            // d away from zero.
            const double k = std::clamp(-g / m.ringWidth, -1.0, 1.0);
            result.offset += out / d * (k * strength * m.ringPush);
        }
    }
    const double length2 = QPointF::dotProduct(result.offset, result.offset);
    // Scaling the summed offset caps its length but keeps its direction.
    if (length2 > m.maxOffset * m.maxOffset)
        result.offset *= m.maxOffset / std::sqrt(length2);
    return result;
}

double chatRowFade(double y, double height)
{
    if (y <= 0.65 * height)
        return 1;
    // This meets the flat part without a step: 1 at 65 % of the height, 0.5 at 82.5 %, 0 at the
    // bottom.
    return std::clamp((1 - y / height) / 0.35, 0.0, 1.0);
}

void layoutChatDots(QSizeF size, const ChatDotFrame &frame, const QColor &dotColor,
                    std::vector<DotSprite> &out)
{
    out.clear();
    const double width = size.width();
    const double height = size.height();
    if (width <= 0 || height <= 0)
        return;
    const double reach = frame.motion.radius;
    // Rows and dots farther than the reach from the pointer and every live trail point are
    // drawn as they lie; only the band near them needs the influence.
    double top = std::numeric_limits<double>::max();
    // The band starts inverted, so with no active pointer and no live ring every row fails the
    // test below and takes the short path.
    double bottom = std::numeric_limits<double>::lowest();
    const auto widen = [&](QPointF p) {
        // One band spans all sources, gaps included. Rows in a gap cost time but look the same,
        // because the influence checks the real distance again.
        top = std::min(top, p.y() - reach);
        bottom = std::max(bottom, p.y() + reach);
    };
    if (frame.pointer && frame.emphasis > 0)
        widen(*frame.pointer);
    for (const ChatTrailPoint &point : frame.trail) {
        if (frame.nowMs - point.timeMs < kChatTrailLifeMs)
            widen(point.position);
    }
    const double swell = frame.motion.swell;
    int row = 0;
    for (double y = 12; y < height; y += kChatDotSpacing, ++row) {
        // The fade depends on the row's resting y, so one colour serves the whole row and a pushed
        // dot keeps it.
        const PremultipliedColor color = PremultipliedColor::of(dotColor, chatRowFade(y, height));
        const double shift = row % 2 == 1 ? 12 : 0;
        const bool influenced = y > top && y < bottom;
        for (double x = 12 + shift; x < width; x += kChatDotSpacing) {
            if (!influenced) {
                out.push_back({float(x), float(y), 1.0f, color});
                continue;
            }
            const ChatDotInfluence influence = chatDotInfluence({x, y}, frame);
            out.push_back({float(x + influence.offset.x()), float(y + influence.offset.y()),
                           float(1 + influence.weight * swell), color});
        }
    }
}

RadialGradientStyle chatCornerHighlight(const AppChatBackgroundTokens &tokens)
{
    const auto &c = tokens.highlightColors;
    return {{-0.72, -0.82}, 1.18, {c.value(0), c.value(1), c.value(2)}, {0, 0.48, 1}};
}

RadialGradientStyle chatDepthShading(const AppChatBackgroundTokens &tokens)
{
    const auto &c = tokens.depthColors;
    return {{0.78, 1.0}, 1.12, {c.value(0), c.value(1), c.value(2)}, {0, 0.58, 1}};
}

} // namespace quillora
