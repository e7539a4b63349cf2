/*
 * Turns a flat entry model into grid rows in two layers. The outer model derives its row count
 * from a remembered entry count and gives each row the index of its first entry. The inner model
 * exposes the slice of entries belonging to one row, reading values from the source on demand and
 * translating roles by name. Both listen to the source's signals and turn them into row changes of
 * their own, keeping their stored counts in step with the begin and end calls.
 */
#include "features/chats/presentation/chat_media_rows_model.h"

#include <algorithm>

namespace quillora {

ChatMediaRowsModel::ChatMediaRowsModel(QAbstractItemModel &entries, QObject *parent)
    : QAbstractListModel(parent), m_entries(entries), m_count(entries.rowCount())
{
    connect(&m_entries, &QAbstractItemModel::rowsInserted, this, &ChatMediaRowsModel::followCount);
    connect(&m_entries, &QAbstractItemModel::rowsRemoved, this, &ChatMediaRowsModel::followCount);
    // A source reset may leave any number of entries, so the count is read again inside this
    // model's own reset.
    const auto reset = [this] {
        beginResetModel();
        m_count = m_entries.rowCount();
        endResetModel();
    };
    connect(&m_entries, &QAbstractItemModel::modelReset, this, reset);
}

void ChatMediaRowsModel::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    // A new width changes the first entry of every row but row 0, so inserts or removals at the
    // end could not describe it.
    beginResetModel();
    m_columns = columns;
    m_count = m_entries.rowCount();
    endResetModel();
    emit columnsChanged();
}

int ChatMediaRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rowsFor(m_count);
}

QVariant ChatMediaRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount() || role != FirstRole)
        return {};
    // With 3 columns, row 2 starts at entry 6.
    return index.row() * m_columns;
}

QHash<int, QByteArray> ChatMediaRowsModel::roleNames() const
{
    return {{FirstRole, "first"}};
}

// Only the row total matters, because a row's first entry depends on its index alone. With 3
// columns, going from 7 to 10 entries inserts row 3, while going from 7 to 8 only updates the
// count, as three rows still cover them.
void ChatMediaRowsModel::followCount()
{
    const int before = rowsFor(m_count);
    const int count = m_entries.rowCount();
    const int after = rowsFor(count);
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        // rowCount is computed from m_count, so it must change between the begin and end calls for
        // views to see a consistent total.
        m_count = count;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_count = count;
        endRemoveRows();
    } else {
        m_count = count;
    }
}

ChatMediaRowModel::ChatMediaRowModel(QObject *parent) : QAbstractListModel(parent) {}

void ChatMediaRowModel::setEntries(QAbstractItemModel *entries)
{
    if (entries == m_entries)
        return;
    // Drops every connection from the old source to this object; otherwise its signals would keep
    // refreshing a row that now shows other entries.
    if (m_entries)
        disconnect(m_entries, nullptr, this, nullptr);
    m_entries = entries;
    m_sourceRoles.clear();
    if (m_entries) {
        const QHash<int, QByteArray> theirs = m_entries->roleNames();
        const QHash<int, QByteArray> ours = roleNames();
        // Role numbers may differ between the two models, so they are matched by name once per
        // source. A name the source lacks gets no mapping, and data returns an empty value for it.
        for (auto role = ours.cbegin(); role != ours.cend(); ++role) {
            const int source = theirs.key(role.value(), -1);
            if (source >= 0)
                m_sourceRoles.insert(role.key(), source);
        }
        connect(m_entries, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    entriesChanged(topLeft.row(), bottomRight.row(), roles);
                });
        connect(m_entries, &QAbstractItemModel::rowsInserted, this, &ChatMediaRowModel::refresh);
        connect(m_entries, &QAbstractItemModel::rowsRemoved, this, &ChatMediaRowModel::refresh);
        connect(m_entries, &QAbstractItemModel::rowsMoved, this, &ChatMediaRowModel::refresh);
        connect(m_entries, &QAbstractItemModel::modelReset, this, &ChatMediaRowModel::refresh);
        connect(m_entries, &QAbstractItemModel::layoutChanged, this, &ChatMediaRowModel::refresh);
    }
    // Runs after the role map is filled, since the signals it emits can make views read data
    // immediately.
    refresh();
    emit placeChanged();
}

void ChatMediaRowModel::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    refresh();
    emit placeChanged();
}

void ChatMediaRowModel::setRow(int row)
{
    row = std::max(0, row);
    if (row == m_row)
        return;
    m_row = row;
    refresh();
    emit placeChanged();
}

int ChatMediaRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_size;
}

QVariant ChatMediaRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= m_size || !m_entries)
        return {};
    // The item's place in the whole source: row 2 of 3 columns, item 1, is entry 7.
    const int entry = first() + index.row();
    if (role == EntryIndexRole)
        return entry;
    const auto source = m_sourceRoles.constFind(role);
    if (source == m_sourceRoles.cend())
        return {};
    return m_entries->index(entry, 0).data(*source);
}

QHash<int, QByteArray> ChatMediaRowModel::roleNames() const
{
    return {{AttachmentIdRole, "attachmentId"}, {FileNameRole, "fileName"},
            {ThumbnailRole, "thumbnail"},       {DurationRole, "duration"},
            {VideoRole, "video"},               {EntryIndexRole, "entryIndex"}};
}

void ChatMediaRowModel::refresh()
{
    // Negative when the row lies past the last entry; the clamp below turns that into an empty
    // row. With 8 entries and 3 columns, row 2 starts at 6 and gets 2 items.
    const int available = m_entries ? m_entries->rowCount() - first() : 0;
    const int size = std::clamp(available, 0, m_columns);
    // Taken before m_size changes: these items exist both before and after, so they are updated in
    // place, while the rest are inserted or removed at the end.
    const int kept = std::min(size, m_size);
    if (size > m_size) {
        beginInsertRows(QModelIndex(), m_size, size - 1);
        m_size = size;
        endInsertRows();
    } else if (size < m_size) {
        beginRemoveRows(QModelIndex(), size, m_size - 1);
        m_size = size;
        endRemoveRows();
    }
    // Without a role list dataChanged covers every role, which is needed because a new place can
    // change all values, the entry index included.
    if (kept > 0)
        emit dataChanged(index(0), index(kept - 1));
}

void ChatMediaRowModel::entriesChanged(int first, int last, const QList<int> &roles)
{
    // Intersects the changed source range with this row's slice. If entries 4 to 7 change and the
    // row holds 6 to 8, items 0 and 1 are reported. An empty row always gives from > to and stops
    // here.
    const int from = std::max(first, this->first());
    const int to = std::min(last, this->first() + m_size - 1);
    if (from > to)
        return;
    QList<int> ours;
    for (auto role = m_sourceRoles.cbegin(); role != m_sourceRoles.cend(); ++role) {
        // An empty role list from the source means that any role may have changed, so all mapped
        // roles are passed on. A change limited to unmapped roles emits nothing.
        if (roles.isEmpty() || roles.contains(role.value()))
            ours.append(role.key());
    }
    if (!ours.isEmpty())
        emit dataChanged(index(from - this->first()), index(to - this->first()), ours);
}

} // namespace quillora

#include "moc_chat_media_rows_model.cpp"
