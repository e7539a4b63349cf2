#pragma once
// The media grid as a list of rows, so that the list recycles whole rows with their tiles. Qt
// 6.4's GridView makes a new delegate for every cell that scrolls in and throws the old one
// away, reuseItems or not; a ListView does recycle, and a recycled row hands its tiles the
// entries of its new place instead of building them again.
//
// - ChatMediaRowsModel: one row per `columns` entries of the pane's entries (row r holds the
//   entries from r * columns); it follows the entries' count without resetting, but for a change
//   of `columns`.
// - ChatMediaRowModel (the QML type `ChatMediaRow`): the entries of one row, for the row's
//   repeater of tiles, with the entries' "attachmentId", "fileName", "thumbnail", "duration" and
//   "video" and the entry's place, "entryIndex". A new `row` changes its items' values in place
//   (the tiles stay), and an entry's new values (its picture arriving) reach its tile alone. Its
//   values are plain strings, numbers and flags, so a recycled row costs the script engine
//   nothing to collect.

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

namespace quillora {

class ChatMediaRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)

public:
    enum Role { FirstRole = Qt::UserRole + 1 };

    explicit ChatMediaRowsModel(QAbstractItemModel &entries, QObject *parent = nullptr);

    int columns() const { return m_columns; }
    // At least one.
    void setColumns(int columns);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void columnsChanged();

private:
    int rowsFor(int entries) const { return (entries + m_columns - 1) / m_columns; }
    void followCount();

    QAbstractItemModel &m_entries;
    int m_columns = 1;
    int m_count = 0; // the entries the rows were last told about
};

class ChatMediaRowModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *entries READ entries WRITE setEntries NOTIFY placeChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY placeChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY placeChanged)

public:
    enum Role {
        AttachmentIdRole = Qt::UserRole + 1,
        FileNameRole,
        ThumbnailRole,
        DurationRole,
        VideoRole,
        EntryIndexRole,
    };

    explicit ChatMediaRowModel(QObject *parent = nullptr);

    QAbstractItemModel *entries() const { return m_entries; }
    void setEntries(QAbstractItemModel *entries);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int row() const { return m_row; }
    void setRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void placeChanged();

private:
    int first() const { return m_row * m_columns; }
    // The items again from the entries: the count at the end, every value in place.
    void refresh();
    void entriesChanged(int first, int last, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_entries;
    QHash<int, int> m_sourceRoles; // this model's role -> the entries' role of the same name
    int m_columns = 1;
    int m_row = 0;
    int m_size = 0;
};

} // namespace quillora
