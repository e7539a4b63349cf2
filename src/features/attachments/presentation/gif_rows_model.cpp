/*
 * Keeps the GIF list and the grid width, and derives the grid's rows from both. Either setter ends
 * in repack(), which asks the packer for row ranges, gives each tile its place and hands the
 * result to the base class's sync by index. The lookups work on those rows: rowOf() finds a GIF's
 * row, and neighbour() uses the stored tile positions to move between rows.
 */
#include "features/attachments/presentation/gif_rows_model.h"

#include "features/attachments/presentation/gif_row_packer.h"

#include <QVariantMap>

#include <cmath>

namespace quillora {

GifRowsModel::GifRowsModel(QObject *parent) : RowListModel<GifGridRow>(parent)
{
}

QHash<int, QByteArray> GifRowsModel::roleNames() const
{
    return {{RowHeightRole, "rowHeight"}, {TilesRole, "tiles"}, {FirstIndexRole, "firstIndex"}};
}

void GifRowsModel::setItems(const QList<GifItem> &items)
{
    m_items = items;
    repack();
}

void GifRowsModel::setWidth(double width)
{
    // An unchanged width skips the repacking, while setItems() repacks every time.
    if (width == m_width)
        return;
    m_width = width;
    repack();
}

void GifRowsModel::repack()
{
    const int before = rowCount();
    // Stays empty while the width is zero or less, so the sync below then clears the rows.
    std::vector<GifGridRow> next;
    // Without a width there is nothing to lay out yet.
    if (m_width > 0) {
        const std::vector<GifPackedRow> packed = GifRowPacker::pack(m_items, m_width);
        next.reserve(packed.size());
        for (const GifPackedRow &row : packed) {
            GifGridRow out;
            out.height = row.height;
            double x = 0;
            for (int i = row.first; i < row.first + row.count; ++i) {
                const GifItem &item = m_items[i];
                // Must be the same ratio the packer used, or the tiles would no longer add up to
                // the row's width. Two tiles of aspect 1.5 in a row about 132.7 high are 199 wide,
                // at x 0 and 201.
                const double aspect = static_cast<double>(item.width) / static_cast<double>(item.height);
                if (i > row.first)
                    x += GifRowPacker::kGap;
                // The index counts across the whole list, not within the row; rowOf() and
                // neighbour() depend on that.
                GifGridTile tile{i, item.assetId, item.previewUrl, item.spokenName(),
                                 GifRowPacker::tileWidth(aspect, row.height), x};
                x += tile.width;
                out.tiles.append(std::move(tile));
            }
            next.push_back(std::move(out));
        }
    }
    syncByIndex(std::move(next));
    if (rowCount() != before)
        emit countChanged();
}

QString GifRowsModel::spokenNameAt(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return m_items.at(index).spokenName();
}

int GifRowsModel::rowOf(int index) const
{
    const auto &all = rows();
    for (int r = 0; r < static_cast<int>(all.size()); ++r) {
        const GifGridRow &row = all[static_cast<std::size_t>(r)];
        // Tiles in a row have consecutive indexes, so comparing with the first and last is enough.
        // An index outside the list matches no row and gives -1.
        if (!row.tiles.isEmpty() && index >= row.tiles.first().index && index <= row.tiles.last().index)
            return r;
    }
    return -1;
}

int GifRowsModel::neighbour(int index, int key) const
{
    const int row = rowOf(index);
    // An index not in the grid comes back unchanged. This test also guards the tile lookup below,
    // which needs an index that lies inside the row.
    if (row < 0)
        return index;
    const int last = gifCount() - 1;
    switch (key) {
    // Left and right step through the list and so cross from one row to the next; they stop at the
    // first and last GIF.
    case Qt::Key_Left: return index > 0 ? index - 1 : index;
    case Qt::Key_Right: return index < last ? index + 1 : index;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int target = key == Qt::Key_Up ? row - 1 : row + 1;
        const GifGridRow *from = rowAt(row);
        const GifGridRow *to = rowAt(target);
        if (!to || to->tiles.isEmpty())
            return index;
        // Turns the list index into a position within the row: GIF 7 in a row starting at 5 is its
        // tile 2.
        const GifGridTile &tile = from->tiles[index - from->tiles.first().index];
        const double middle = tile.x + tile.width / 2;
        int best = to->tiles.first().index;
        double bestDistance = INFINITY;
        for (const GifGridTile &candidate : to->tiles) {
            const double distance = std::abs(candidate.x + candidate.width / 2 - middle);
            // The strict comparison keeps the left tile on a tie: from a middle of 100, candidates
            // at 50 and 150 are equally far and the one at 50 wins.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = candidate.index;
            }
        }
        return best;
    }
    default: return index;
    }
}

QVariant GifRowsModel::valueOf(const GifGridRow &row, int role) const
{
    switch (role) {
    case RowHeightRole: return row.height;
    case FirstIndexRole: return row.tiles.isEmpty() ? 0 : row.tiles.first().index;
    case TilesRole: {
        // Tiles go out as maps because GifGridTile is a plain struct without properties for QML to
        // read; delegates depend on these key names.
        QVariantList tiles;
        tiles.reserve(row.tiles.size());
        for (const GifGridTile &tile : row.tiles) {
            tiles.append(QVariantMap{{QStringLiteral("index"), tile.index},
                                     {QStringLiteral("assetId"), tile.assetId},
                                     {QStringLiteral("previewUrl"), tile.previewUrl},
                                     {QStringLiteral("spokenName"), tile.spokenName},
                                     {QStringLiteral("tileWidth"), tile.width},
                                     {QStringLiteral("tileX"), tile.x}});
        }
        return tiles;
    }
    default: return {};
    }
}

} // namespace quillora

#include "moc_gif_rows_model.cpp"
