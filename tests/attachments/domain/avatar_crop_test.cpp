/*
 * Checks the arithmetic that turns a pan and a zoom on a square stage into the square cut from the
 * picture. The picture is scaled to cover the stage, the slack left on each axis limits the pan,
 * and the limited pan is mapped back to picture pixels.
 */
#include "features/attachments/domain/avatar_crop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillora;

TEST(AvatarCrop, AWidePictureOnAThreeHundredPixelStage)
{
    const AvatarCrop crop(QSizeF(1000, 500), 300);
    // The short side must cover the stage: 300 / 500 = 0.6. The picture is then 600 x 300, which
    // leaves (600 - 300) / 2 = 150 of slack across and none down.
    EXPECT_DOUBLE_EQ(crop.coverScale(), 0.6);
    EXPECT_NEAR(crop.maxZoom(512), 500.0 / 128.0, 1e-9);
    EXPECT_EQ(crop.slack(1), QPointF(150, 0));
    // The stage shows 300 / 0.6 = 500 picture pixels, centred at (1000 - 500) / 2 = 250.
    EXPECT_EQ(crop.rectFor({0, 0}, 1), QRectF(250, 0, 500, 500));
}

TEST(AvatarCrop, APanStopsWhereAnEdgeWouldShow)
{
    const AvatarCrop crop(QSizeF(1000, 500), 300);
    EXPECT_EQ(crop.clampPan({200, 40}, 1), QPointF(150, 0));
    EXPECT_EQ(crop.clampPan({-200, 0}, 1), QPointF(-150, 0));
    // Dragged right to the stop, the picture's left edge meets the stage's.
    EXPECT_DOUBLE_EQ(crop.rectFor({200, 0}, 1).left(), 0);
    // The pan stops at -150, which is 150 / 0.6 = 250 picture pixels: the left edge moves from 250
    // to 500 and the right one to 1000.
    EXPECT_DOUBLE_EQ(crop.rectFor({-200, 0}, 1).right(), 1000);
    // At zoom 2 the vertical slack opens too: (500 x 1.2 - 300) / 2.
    EXPECT_EQ(crop.slack(2), QPointF(450, 150));
    EXPECT_EQ(crop.rectFor({0, 0}, 2), QRectF(375, 125, 250, 250));
}

TEST(AvatarCrop, ZoomsBelowOneOrNotANumberCountAsOne)
{
    const AvatarCrop crop(QSizeF(1000, 500), 300);
    EXPECT_EQ(crop.slack(0.5), crop.slack(1));
    EXPECT_EQ(crop.slack(std::numeric_limits<double>::quiet_NaN()), crop.slack(1));
    EXPECT_EQ(crop.rectFor({0, 0}, 0.2), crop.rectFor({0, 0}, 1));
}

TEST(AvatarCrop, ASmallPictureCannotZoomAndAMissingOneFramesNothing)
{
    const AvatarCrop small(QSizeF(100, 100), 300);
    EXPECT_DOUBLE_EQ(small.maxZoom(512), 1);
    EXPECT_EQ(small.rectFor({0, 0}, 1), QRectF(0, 0, 100, 100));

    // A zero width would otherwise end up as a divisor, so the scale and the zoom limit both fall
    // back to 1.
    const AvatarCrop none(QSizeF(0, 500), 300);
    EXPECT_DOUBLE_EQ(none.coverScale(), 1);
    EXPECT_DOUBLE_EQ(none.maxZoom(512), 1);
    EXPECT_TRUE(none.rectFor({0, 0}, 1).isNull());
}
