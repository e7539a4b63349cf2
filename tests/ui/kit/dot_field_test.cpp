// The dot-field math of the pattern backgrounds: the conversation grid's rows, halo, rings and
// trail, the brand lattice and its highlight, the profile mesh and the gradients' placement.

#include "ui/patterns/brand_dot_field.h"
#include "ui/patterns/chat_dot_field.h"
#include "ui/theme/app_color_palette.h"
#include "ui/theme/app_tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace quillora;

namespace {

const AppChatDotMotionTokens &light() { return AppChatDotMotionTokens::light(); }

ChatDotFrame pointerAt(QPointF p, double emphasis = 1)
{
    ChatDotFrame frame;
    frame.pointer = p;
    frame.emphasis = emphasis;
    frame.motion = light();
    return frame;
}

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

} // namespace

TEST(ChatDotField, GridRowsStaggerAndFadeTowardsTheBottom)
{
    std::vector<DotSprite> dots;
    ChatDotFrame still;
    still.motion = light();
    layoutChatDots({100, 100}, still, QColor::fromRgba(0x170F1724), dots);
    // Rows at y = 12, 36, 60, 84; x = 12, 36, 60, 84 and, shifted, 24 + 12 ... on odd rows.
    ASSERT_EQ(dots.size(), 16u);
    EXPECT_EQ(dots[0].x, 12);
    EXPECT_EQ(dots[0].y, 12);
    EXPECT_EQ(dots[4].x, 24);
    EXPECT_EQ(dots[4].y, 36);
    EXPECT_EQ(dots[7].x, 96);
    EXPECT_EQ(dots[8].x, 12);
    EXPECT_EQ(dots[13].x, 48);
    EXPECT_EQ(dots[13].y, 84);
    for (const DotSprite &dot : dots)
        EXPECT_EQ(dot.radius, 1.0f);
    // Fade: 1 down to 65 % of the height, then (1 - y/h) / 0.35.
    EXPECT_DOUBLE_EQ(chatRowFade(65, 100), 1);
    EXPECT_NEAR(chatRowFade(84, 100), 0.16 / 0.35, 1e-12);
    EXPECT_DOUBLE_EQ(chatRowFade(100, 100), 0);
    EXPECT_EQ(dots[0].color.a, 0x17);
    EXPECT_EQ(dots[11].color.a, 0x17);
    EXPECT_EQ(dots[13].color.a, std::lround(0x17 * (0.16 / 0.35)));
    // The last row near the bottom is almost invisible.
    layoutChatDots({100, 1000}, still, QColor::fromRgba(0x170F1724), dots);
    EXPECT_LE(dots.back().color.a, 1);
}

TEST(ChatDotField, AnEmptyBoxDrawsNoDots)
{
    std::vector<DotSprite> dots{{1, 2, 3, {}}};
    for (QSizeF size : {QSizeF(0, 300), QSizeF(300, 0), QSizeF(0, 0), QSizeF(-5, 20)}) {
        layoutChatDots(size, pointerAt({10, 10}), Qt::black, dots);
        EXPECT_TRUE(dots.empty());
    }
}

TEST(ChatDotField, HaloSwellsAndPushesDotsAwayFromThePointer)
{
    const auto &m = light();
    const QPointF pointer(200, 200);
    struct Case {
        QPointF dot;
        double emphasis;
    };
    const Case cases[] = {{{200, 200}, 1}, {{230, 200}, 1}, {{200, 260}, 1}, {{260, 280}, 0.5}, {{349, 200}, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dot.x());
        const QPointF away = c.dot - pointer;
        const double d2 = QPointF::dotProduct(away, away);
        const double width = m.falloff * m.radius;
        const double w = c.emphasis * std::exp(-d2 / (2 * width * width));
        const ChatDotInfluence influence = chatDotInfluence(c.dot, pointerAt(pointer, c.emphasis));
        EXPECT_NEAR(influence.weight, w, 1e-12);
        EXPECT_NEAR(influence.offset.x(), away.x() * w * m.push, 1e-9);
        EXPECT_NEAR(influence.offset.y(), away.y() * w * m.push, 1e-9);
    }
    // Out of reach (d >= radius), without emphasis or without a pointer: no influence.
    EXPECT_EQ(chatDotInfluence({350, 200}, pointerAt(pointer)).weight, 0);
    EXPECT_EQ(chatDotInfluence({210, 200}, pointerAt(pointer, 0)).weight, 0);
    ChatDotFrame none = pointerAt(pointer);
    none.pointer.reset();
    EXPECT_EQ(chatDotInfluence({210, 200}, none).weight, 0);
}

TEST(ChatDotField, RingsGrowFromTheirPointAndFade)
{
    const auto &m = light();
    const ChatTrailPoint trail[] = {{{100, 100}, 1000}};
    ChatDotFrame frame;
    frame.motion = m;
    frame.trail = trail;
    // Half-way through its life a ring is m.radius / 2 out: a dot on it gets the full remaining
    // strength (1 - 0.5) and no push (k = 0).
    frame.nowMs = 1280;
    const ChatDotInfluence onRing = chatDotInfluence({100 + m.radius / 2, 100}, frame);
    EXPECT_NEAR(onRing.weight, 0.5, 1e-9);
    EXPECT_NEAR(length(onRing.offset), 0, 1e-9);
    // Just inside the ring a dot is pushed outward, just outside it is drawn inward.
    const ChatDotInfluence inside = chatDotInfluence({100 + m.radius / 2 - 10, 100}, frame);
    const ChatDotInfluence outside = chatDotInfluence({100 + m.radius / 2 + 10, 100}, frame);
    EXPECT_GT(inside.offset.x(), 0);
    EXPECT_LT(outside.offset.x(), 0);
    const double g = -10;
    const double strength = std::exp(-g * g / (2 * m.ringWidth * m.ringWidth)) * 0.5;
    EXPECT_NEAR(inside.offset.x(), std::clamp(-g / m.ringWidth, -1.0, 1.0) * strength * m.ringPush, 1e-9);
    // A dot on the ring's centre is not pushed (closer than epsilon).
    EXPECT_NEAR(length(chatDotInfluence({100, 100}, frame).offset), 0, 1e-12);
    // At 560 ms and later the ring is gone at once.
    frame.nowMs = 1560;
    EXPECT_EQ(chatDotInfluence({100 + m.radius - 1, 100}, frame).weight, 0);
}

TEST(ChatDotField, OffsetsAreBoundedByMaxOffset)
{
    const auto &m = light();
    // Eight rings whose edge lies one ring width beyond the same dot, plus the halo, push it far
    // past maxOffset.
    std::vector<ChatTrailPoint> trail;
    for (int i = 0; i < 8; ++i)
        trail.push_back({{100.0 - 41, 100.0 + i * 0.1}, 1000});
    ChatDotFrame frame = pointerAt({60, 100});
    frame.trail = trail;
    frame.nowMs = 1280;
    const ChatDotInfluence influence = chatDotInfluence({100, 100}, frame);
    EXPECT_NEAR(length(influence.offset), m.maxOffset, 1e-9);
}

TEST(ChatDotField, TrailKeepsAtMostEightYoungPoints)
{
    std::vector<ChatTrailPoint> trail;
    // A quick zig-zag: one point every 10 ms.
    for (int i = 0; i < 20; ++i)
        addChatTrailPoint(trail, {double(i * 30), 0}, 1000 + i * 10);
    ASSERT_EQ(trail.size(), 8u);
    EXPECT_EQ(trail.front().timeMs, 1000 + 12 * 10);
    EXPECT_EQ(trail.back().timeMs, 1000 + 19 * 10);
    // Points 560 ms old vanish at the next addition.
    addChatTrailPoint(trail, {0, 0}, 1000 + 19 * 10 + 560);
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail.front().timeMs, 1750);
}

TEST(ChatDotField, OnlyMovesOfTwentyPixelsLeaveTrailPoints)
{
    const QPointF from(100, 100);
    EXPECT_FALSE(leavesTrailPoint(std::nullopt, from, false));
    EXPECT_FALSE(leavesTrailPoint(from, {119, 100}, false));
    EXPECT_FALSE(leavesTrailPoint(from, {112, 115.99}, false)); // d² = 399.7
    EXPECT_TRUE(leavesTrailPoint(from, {112, 116}, false));     // d² = 400
    EXPECT_TRUE(leavesTrailPoint(from, {100, 160}, false));
    EXPECT_FALSE(leavesTrailPoint(from, {100, 160}, true));    // no rings with reduced motion
}

TEST(ChatDotField, InfluencedDotsSwellAndMove)
{
    std::vector<DotSprite> dots;
    layoutChatDots({400, 400}, pointerAt({60, 60}), Qt::black, dots);
    const auto near = std::find_if(dots.begin(), dots.end(), [](const DotSprite &d) {
        return std::abs(d.y - 60) < 20 && d.radius > 1;
    });
    ASSERT_NE(near, dots.end());
    EXPECT_LE(near->radius, 1 + light().swell);
    // Dots far away lie exactly on the grid.
    EXPECT_EQ(dots.back().radius, 1.0f);
    EXPECT_EQ(std::fmod(dots.back().y - 12, 24.0), 0);
}

TEST(BrandDotField, LatticeCirclesOnceEveryCycle)
{
    const BrandLatticePose start = brandLatticePose(0);
    EXPECT_NEAR(start.shift.x(), 9, 1e-12);
    EXPECT_NEAR(start.shift.y(), 0, 1e-12);
    EXPECT_NEAR(start.strength, 0.82, 1e-12);
    const BrandLatticePose quarter = brandLatticePose(0.25);
    EXPECT_NEAR(quarter.shift.x(), 0, 1e-12);
    EXPECT_NEAR(quarter.shift.y(), 7, 1e-12);
    EXPECT_NEAR(quarter.strength, 0.94, 1e-12);

    std::vector<DotSprite> dots;
    const AppColorPalette &colors = AppColorPalette::light();
    layoutBrandDots({100, 50}, 0, colors, dots);
    // Rows at y = -24, 0, 24, 48, 72 (< 74); x from -15 (+12 on odd rows) while < 124.
    ASSERT_FALSE(dots.empty());
    EXPECT_FLOAT_EQ(dots[0].x, -15);
    EXPECT_FLOAT_EQ(dots[0].y, -24);
    EXPECT_FLOAT_EQ(dots[0].radius, 1.1f);
    const auto secondRow = std::find_if(dots.begin(), dots.end(), [](const DotSprite &d) { return d.y == 0; });
    ASSERT_NE(secondRow, dots.end());
    EXPECT_FLOAT_EQ(secondRow->x, -3);
    EXPECT_FLOAT_EQ(dots.back().y, 72);
    EXPECT_LT(dots.back().x, 124);
    // The still phase is 0.18 of the cycle.
    layoutBrandDots({100, 50}, kBrandStillPhase, colors, dots);
    EXPECT_FLOAT_EQ(dots[0].x, float(-24 + 9 * std::cos(2 * std::numbers::pi * 0.18)));
    layoutBrandDots({0, 50}, 0, colors, dots);
    EXPECT_TRUE(dots.empty());
}

TEST(BrandDotField, DotsAreShadedByOneGradientOverTheArea)
{
    const AppColorPalette &colors = AppColorPalette::dark();
    const double b = brandLatticePose(0.5).strength;
    const PlacedRadialGradient shading = placeGradient(brandDotShading(colors, b), {1000, 500});
    // Centre (-0.38, -0.34) of a 1000 x 500 box, radius 1.18 of the shorter side.
    EXPECT_NEAR(shading.center.x(), 310, 1e-9);
    EXPECT_NEAR(shading.center.y(), 165, 1e-9);
    EXPECT_NEAR(shading.radius, 590, 1e-9);
    EXPECT_EQ(shading.colorAt(shading.center).alpha(), std::lround(0x42 * b));
    EXPECT_EQ(shading.colorAt({2000, 2000}), colors.brandDotEdge);
    const QColor mid = shading.colorAtFraction(0.54);
    EXPECT_EQ(mid.alpha(), std::lround(0x24 * b));
}

TEST(BrandDotField, HighlightFollowsThePointerWithinTheArea)
{
    EXPECT_EQ(brandHighlightTarget({50, 25}, {100, 100}), QPointF(0.5, 0.25));
    EXPECT_EQ(brandHighlightTarget({-50, 250}, {100, 100}), QPointF(0, 1));
    EXPECT_FALSE(brandHighlightTarget({50, 25}, {0, 100}));
    EXPECT_FALSE(brandHighlightTarget({50, 25}, {100, 0}));
    // Each tick moves 8 % of the way; within 0.001 it snaps.
    const QPointF step = settleBrandHighlight({0, 0}, {1, 0.5});
    EXPECT_NEAR(step.x(), 0.08, 1e-12);
    EXPECT_NEAR(step.y(), 0.04, 1e-12);
    EXPECT_EQ(settleBrandHighlight({0.5, 0.3499}, kBrandHighlightRest), kBrandHighlightRest);
    QPointF h(0, 0);
    int ticks = 0;
    while (h != kBrandHighlightRest && ticks < 1000) {
        h = settleBrandHighlight(h, kBrandHighlightRest);
        ++ticks;
    }
    EXPECT_LT(ticks, 100);
}

TEST(BrandDotField, GlowIsADiscAroundTheHighlight)
{
    const AppColorPalette &colors = AppColorPalette::light();
    const PlacedRadialGradient glow = brandGlow(colors, {0.5, 0.35}, {800, 600});
    EXPECT_EQ(glow.center, QPointF(400, 210));
    EXPECT_NEAR(glow.radius, 432, 1e-9);
    EXPECT_EQ(glow.colorAt(glow.center), colors.brandGlow);
    EXPECT_EQ(glow.colorAtFraction(0.5), colors.brandGlowMid);
    EXPECT_EQ(glow.colorAt({400, 700}).alpha(), 0);
    // The vignette keeps its edge colour beyond its radius.
    const PlacedRadialGradient vignette = placeGradient(brandVignette(colors), {800, 600});
    EXPECT_EQ(vignette.colorAt({-400, -300}), colors.brandVignetteEdge);
    EXPECT_EQ(vignette.colorAt({400, 300}).alpha(), 0);
}

TEST(ProfileMesh, StillDotsShadedWhiteOverTheHeader)
{
    std::vector<DotSprite> dots;
    layoutProfileMeshDots({60, 40}, dots);
    // Rows y = 12, 36; x = 12, 36 then 24, 48.
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(QPointF(dots[2].x, dots[2].y), QPointF(24, 36));
    EXPECT_FLOAT_EQ(dots[0].radius, 0.9f);
    const PlacedRadialGradient shading = placeGradient(
        {{0.62, -0.52}, 1.05, {QColor::fromRgba(0x2AFFFFFF), QColor::fromRgba(0x2AFFFFFF), QColor::fromRgba(0x00FFFFFF)}, {0, 0.66, 1}},
        {60, 40});
    EXPECT_EQ(dots[0].color, PremultipliedColor::of(shading.colorAt({12, 12})));
    layoutProfileMeshDots({0, 40}, dots);
    EXPECT_TRUE(dots.empty());
}

TEST(PatternGradients, PlacedOnTheBoxByAlignmentAndShorterSide)
{
    const AppChatBackgroundTokens tokens = AppChatBackgroundTokens::of(AppColorPalette::dark());
    const PlacedRadialGradient corner = placeGradient(chatCornerHighlight(tokens), {400, 200});
    EXPECT_NEAR(corner.center.x(), 56, 1e-9);
    EXPECT_NEAR(corner.center.y(), 18, 1e-9);
    EXPECT_NEAR(corner.radius, 236, 1e-9);
    EXPECT_EQ(corner.colors[0], tokens.highlightColors[0]);
    const PlacedRadialGradient depth = placeGradient(chatDepthShading(tokens), {400, 200});
    EXPECT_NEAR(depth.center.x(), 356, 1e-9);
    EXPECT_NEAR(depth.center.y(), 200, 1e-9);
    EXPECT_EQ(depth.stops[1], 0.58);
    // Colours blend unpremultiplied, channel by channel.
    const PlacedRadialGradient blend{{0, 0}, 10, {QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), QColor(255, 255, 255, 255)}, {0, 1, 1}};
    const QColor half = blend.colorAtFraction(0.5);
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
    EXPECT_NEAR(half.alphaF(), 0.5, 0.01);
}
