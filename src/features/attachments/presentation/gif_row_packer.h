#pragma once
// Justified rows of the GIF grid, worked out in one pass: rows fill the available width exactly
// with 2 px gaps, at least 112 px high, except a lone GIF wider than the width at 112 px; the
// last row keeps 112 px and is not stretched.

#include "features/attachments/domain/gif_item.h"

#include <QList>

#include <vector>

namespace quillora {

struct GifPackedRow {
    int first = 0;       // index of the row's first item
    int count = 0;       // items in the row
    double height = 0.0; // px
};

class GifRowPacker {
public:
    static constexpr double kRowHeight = 112.0;
    static constexpr double kGap = 2.0;
    // Free at the grid's left, right and bottom edges, together with the gaps.
    static constexpr double kEdges = 4.0;

    // `aspects` are the items' width ÷ height, in order; `gridWidth` the grid's width in px.
    static std::vector<GifPackedRow> pack(const std::vector<double> &aspects, double gridWidth);
    static std::vector<GifPackedRow> pack(const QList<GifItem> &items, double gridWidth);

    // The width of a tile of aspect `aspect` in a row of height `rowHeight`.
    static double tileWidth(double aspect, double rowHeight) { return aspect * rowHeight; }
};

} // namespace quillora
