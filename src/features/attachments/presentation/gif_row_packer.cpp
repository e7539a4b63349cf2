/*
 * Groups aspect ratios into rows greedily and in order. A row is closed when the next item would
 * overflow it at the base height, then scaled to fill the width; the remainder forms the last row.
 */
#include "features/attachments/presentation/gif_row_packer.h"

#include <algorithm>

namespace quillora {

std::vector<GifPackedRow> GifRowPacker::pack(const std::vector<double> &aspects, double gridWidth)
{
    const double available = std::max(1.0, gridWidth - kEdges);
    std::vector<GifPackedRow> rows;
    GifPackedRow current;
    double naturalSum = 0.0; // of the current row's natural widths at 112 px
    double aspectSum = 0.0;
    for (int i = 0; i < static_cast<int>(aspects.size()); ++i) {
        const double aspect = aspects[static_cast<std::size_t>(i)];
        const double natural = aspect * kRowHeight;
        // Adding an item to a row of count items makes count gaps. At width 404, 400 are
        // available: three items of aspect 1.5 need 3 × 168 + 4 = 508, so the third starts a new
        // row.
        if (current.count > 0 && naturalSum + natural + kGap * current.count > available) {
            // The first two then get (400 - 2) / 3, about 132.7 high and 199 wide each.
            current.height = std::max(1.0, (available - kGap * (current.count - 1)) / aspectSum);
            rows.push_back(current);
            current = GifPackedRow{i, 0, 0.0};
            naturalSum = 0.0;
            aspectSum = 0.0;
        }
        if (current.count == 0)
            current.first = i;
        ++current.count;
        naturalSum += natural;
        aspectSum += aspect;
    }
    if (current.count > 0) {
        current.height = kRowHeight;
        rows.push_back(current);
    }
    return rows;
}

std::vector<GifPackedRow> GifRowPacker::pack(const QList<GifItem> &items, double gridWidth)
{
    std::vector<double> aspects;
    aspects.reserve(static_cast<std::size_t>(items.size()));
    for (const GifItem &item : items)
        aspects.push_back(static_cast<double>(item.width) / static_cast<double>(item.height));
    return pack(aspects, gridWidth);
}

} // namespace quillora
