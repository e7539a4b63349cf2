// How large message media is drawn.

#include "ui/theme/media_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillora;

// Checks the size limits for message media at different window widths, and how an item's own size,
// or a fallback aspect ratio when that size is unusable, is fitted into those limits.
TEST(MediaMetrics, LimitsFollowTheWindowWidth)
{
    struct Case {
        double window;
        double maxWidth;
        double maxHeight;
    };
    // The switch lies at 600, which already gets the larger limits; 599 gets the smaller ones. The
    // larger pair is 1.3 times the smaller (231 * 1.3 = 300.3), and a width that is not a number
    // gets the larger pair.
    const Case cases[] = {
        {1280, 300.3, 400.4},
        {600, 300.3, 400.4},
        {599, 231, 308},
        {320, 231, 308},
        {std::numeric_limits<double>::quiet_NaN(), 300.3, 400.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_NEAR(messageMediaMaxWidthOn(c.window), c.maxWidth, 1e-9);
        EXPECT_NEAR(messageMediaMaxHeightOn(c.window), c.maxHeight, 1e-9);
    }
}

TEST(MediaMetrics, SizeOfAnItem)
{
    struct Case {
        std::optional<int> width;
        std::optional<int> height;
        double fallbackAspect;
        double expectedWidth;
        double expectedHeight;
    };
    // For 1000 x 4000 the full width would need a height of 1201.2, so the height stops at 400.4
    // and the width becomes 400.4 / 4 = 100.1. If either side is missing or zero, the other is
    // ignored too and the fallback ratio decides: 300.3 / 1.5 = 200.2.
    const Case cases[] = {
        {100, 100, 1.0, 300.3, 300.3},            // small items grow to the full width
        {1000, 4000, 1.0, 100.1, 400.4},          // too tall: limited by the height
        {4000, 1000, 1.0, 300.3, 75.075},         // wide: full width
        {std::nullopt, 300, 1.5, 300.3, 200.2},   // unknown width
        {300, std::nullopt, 2.0, 300.3, 150.15},  // unknown height
        {0, 300, 1.5, 300.3, 200.2},              // width 0
        {300, 0, 1.5, 300.3, 200.2},              // height 0
    };
    for (const Case &c : cases) {
        const QSizeF size = messageMediaSize(c.width, c.height, c.fallbackAspect, 300.3, 400.4);
        EXPECT_NEAR(size.width(), c.expectedWidth, 1e-9);
        EXPECT_NEAR(size.height(), c.expectedHeight, 1e-9);
    }
}
