#pragma once
// The GIF grid as rows for a ListView: the justified rows of the packer over the shown GIFs at
// the grid's width, each with its height and its tiles (width in px, the GIF's index among the
// shown ones, asset id, preview address, spoken name). Rows are worked out again in one pass
// when the GIFs or the width change; the view hears only the rows that differ, so a next page
// leaves the rows above it (and the scroll position) alone.
//
// Keyboard moves between tiles go through `neighbour`: left and right follow the order of the
// GIFs, up and down go to the tile of the row above or below whose middle is nearest.

#include "core/util/row_list_model.h"
#include "features/attachments/domain/gif_item.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace quillora {

struct GifGridTile {
    int index = 0; // among the shown GIFs
    QString assetId;
    QString previewUrl;
    QString spokenName;
    double width = 0; // px
    double x = 0;     // px from the row's start

    bool operator==(const GifGridTile &) const = default;
};

struct GifGridRow {
    double height = 0; // px
    QList<GifGridTile> tiles;

    bool operator==(const GifGridRow &) const = default;
};

class GifRowsModel : public RowListModel<GifGridRow> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int gifCount READ gifCount NOTIFY countChanged)

public:
    enum Role { RowHeightRole = Qt::UserRole + 1, TilesRole, FirstIndexRole };
    Q_ENUM(Role)

    explicit GifRowsModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }
    int gifCount() const { return static_cast<int>(m_items.size()); }

    void setItems(const QList<GifItem> &items);
    // The grid's whole width; the rows use it less the edges.
    void setWidth(double width);
    double width() const { return m_width; }

    // The row that holds the GIF at `index`, or -1.
    Q_INVOKABLE int rowOf(int index) const;
    // The GIF reached from `index` by an arrow key (Qt.Key_Left/Right/Up/Down); `index` itself
    // at an edge.
    Q_INVOKABLE int neighbour(int index, int key) const;
    // What a screen reader says for the GIF at `index` (its spoken name); empty past the end.
    Q_INVOKABLE QString spokenNameAt(int index) const;

signals:
    void countChanged();

protected:
    QVariant valueOf(const GifGridRow &row, int role) const override;

private:
    void repack();

    QList<GifItem> m_items;
    double m_width = 0;
};

} // namespace quillora
