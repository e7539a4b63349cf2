// The media grid's rows over a list of entries: how many rows, which entries each row's tiles
// show, and that the rows follow the entries change by change, so a list view recycles its
// rows instead of building them again.

#include "features/chats/presentation/chat_media_rows_model.h"

#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kThumbnailRole = Qt::UserRole + 2;

// Entries with the pane's role names ("e0", "e1", ...; no picture yet).
class Entries : public QStandardItemModel {
public:
    explicit Entries(int count)
    {
        setItemRoleNames({{kIdRole, "attachmentId"}, {kThumbnailRole, "thumbnail"}});
        append(0, count);
    }
    // One insert, as a page of the catalogue arrives.
    void append(int from, int count)
    {
        const int at = rowCount();
        if (columnCount() == 0)
            setColumnCount(1);
        insertRows(at, count);
        for (int i = 0; i < count; ++i) {
            setData(index(at + i, 0), QStringLiteral("e%1").arg(from + i), kIdRole);
            setData(index(at + i, 0), QString(), kThumbnailRole);
        }
    }
};

QStringList idsOf(const ChatMediaRowModel &row)
{
    QStringList ids;
    for (int i = 0; i < row.rowCount(); ++i)
        ids << row.index(i).data(ChatMediaRowModel::AttachmentIdRole).toString() + QLatin1Char('@')
                   + row.index(i).data(ChatMediaRowModel::EntryIndexRole).toString();
    return ids;
}

} // namespace

TEST(ChatMediaRows, TheRowsFollowTheEntriesCountWithoutStartingOver)
{
    Entries entries(7);
    ChatMediaRowsModel rows(entries);
    rows.setColumns(3);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.index(2).data(ChatMediaRowsModel::FirstRole).toInt(), 6);

    entries.append(7, 2); // the last row fills up: no new row
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(inserted.count(), 0);
    entries.append(9, 4); // 13 entries: two more rows, told as one insert
    EXPECT_EQ(rows.rowCount(), 5);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    entries.removeRows(2, 5); // 8 entries: three rows
    EXPECT_EQ(rows.rowCount(), 3);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 3);
    EXPECT_EQ(removed[0][2].toInt(), 4);
    EXPECT_EQ(resets.count(), 0);

    // Another width regroups everything.
    rows.setColumns(5);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows.rowCount(), 2);
}

TEST(ChatMediaRows, ARowShowsItsEntriesAndTakesThoseOfItsNewPlaceInPlace)
{
    Entries entries(7);
    ChatMediaRowModel row;
    row.setEntries(&entries);
    row.setColumns(3);
    EXPECT_EQ(idsOf(row), (QStringList{"e0@0", "e1@1", "e2@2"}));

    QSignalSpy resets(&row, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&row, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&row, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&row, &QAbstractItemModel::rowsInserted);
    // Recycled for the last, short row: the first tile takes its entry, the other two go.
    row.setRow(2);
    EXPECT_EQ(idsOf(row), (QStringList{"e6@6"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // And back to a full row: the tile stays, two come.
    row.setRow(1);
    EXPECT_EQ(idsOf(row), (QStringList{"e3@3", "e4@4", "e5@5"}));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(resets.count(), 0);

    // A picture arriving for an entry of the row reaches its tile alone; one elsewhere, none.
    changed.clear();
    entries.item(4)->setData(QStringLiteral("image://attachment/e4"), kThumbnailRole);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ChatMediaRowModel::ThumbnailRole});
    EXPECT_EQ(row.index(1).data(ChatMediaRowModel::ThumbnailRole).toString(),
              QStringLiteral("image://attachment/e4"));
    entries.item(0)->setData(QStringLiteral("image://attachment/e0"), kThumbnailRole);
    EXPECT_EQ(changed.count(), 1);

    // An entry dropped before the row moves the later ones up into it.
    entries.removeRows(0, 1);
    EXPECT_EQ(idsOf(row), (QStringList{"e4@3", "e5@4", "e6@5"}));
    EXPECT_EQ(resets.count(), 0);
}
