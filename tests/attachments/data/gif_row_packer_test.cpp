/*
 * Checks the packing of GIFs into rows that fill the grid's width. A row takes items while they
 * fit at a height of 112 px; the next item that does not fit closes it, and the closed row is
 * scaled to the width. The last row is not scaled.
 */
#include "features/attachments/presentation/gif_row_packer.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(GifRowPackerTest, PacksJustifiedRowsInOnePass)
{
    struct Row {
        int count;
        double height;
    };
    struct Case {
        const char *name;
        std::vector<double> aspects;
        double width;
        std::vector<Row> rows;
    };
    // Edges take 4 px and each gap 2. Four squares at 112 px need 454 of 396 px, so three make a
    // row of height (396 - 4) / 3. An item of aspect 5 needs 560 px and is scaled down only once
    // another follows. In the narrow grid no width is left, and the height stops at 1.
    const Case cases[] = {
        {"no items", {}, 400, {}},
        {"squares at 400 px: three a row, the last row 112 px", {1, 1, 1, 1, 1, 1, 1, 1}, 400,
         {{3, 392.0 / 3}, {3, 392.0 / 3}, {2, 112}}},
        {"an over-wide GIF alone stays 112 px", {5}, 400, {{1, 112}}},
        {"an over-wide GIF followed by another shrinks to the width", {5, 1}, 400,
         {{1, 396.0 / 5}, {1, 112}}},
        {"a grid narrower than the edges", {1, 1}, 2, {{1, 1}, {1, 112}}},
        {"mixed shapes fill the width", {2, 0.5, 1, 1.5}, 400, {{3, (396.0 - 4) / 3.5}, {1, 112}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = GifRowPacker::pack(c.aspects, c.width);
        ASSERT_EQ(rows.size(), c.rows.size());
        int first = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Each row must begin where the one before ended, so no item is skipped or shown
            // twice.
            EXPECT_EQ(rows[i].first, first);
            EXPECT_EQ(rows[i].count, c.rows[i].count);
            EXPECT_NEAR(rows[i].height, c.rows[i].height, 1e-9);
            first += rows[i].count;
        }
    }
}

TEST(GifRowPackerTest, EveryClosedRowFillsTheAvailableWidthWithItsGaps)
{
    const std::vector<double> aspects{1.3, 0.7, 2.1, 1.0, 0.5, 1.8, 1.2, 0.9, 1.6, 1.1};
    const double width = 460;
    const auto rows = GifRowPacker::pack(aspects, width);
    ASSERT_GT(rows.size(), 1u);
    // Leaves out the last row, which need not fill the width. The first row shows the sum: aspects
    // 1.3 and 0.7 at height 227 give 295.1 + 158.9, and with the gap of 2 that is 456 = 460 - 4.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        double used = GifRowPacker::kGap * (rows[r].count - 1);
        for (int i = rows[r].first; i < rows[r].first + rows[r].count; ++i)
            used += GifRowPacker::tileWidth(aspects[static_cast<std::size_t>(i)], rows[r].height);
        EXPECT_NEAR(used, width - GifRowPacker::kEdges, 1e-9);
    }
}
