#pragma once
// A list model over a vector of rows that follows its source change by change: callers hand
// it the whole new list and it tells its views only what differs, as row removals, moves,
// inserts and dataChanged with the roles that changed. It never resets.
//
// Two ways of matching rows:
// - syncByKey: rows carry unique keys (a member's user id, a chat id). A row whose key left
//   the list is removed, a new key is inserted where it stands, a row that changed place is
//   moved, and a row that stayed gets dataChanged for the roles that differ.
// - syncByIndex: rows are matched by position (a list that may show one item twice): the
//   common prefix is compared row by row, and the tail is inserted or removed.
//
// Subclasses give roleNames() and the value of each role of a row (valueOf); a row's
// dataChanged names the roles whose values differ between its two versions.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <cstddef>
#include <vector>

namespace quillora {

template<typename Row>
class RowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        const Row *row = rowOf(index);
        return row ? valueOf(*row, role) : QVariant();
    }

    const std::vector<Row> &rows() const { return m_rows; }
    // Null outside the rows.
    const Row *rowAt(int row) const
    {
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return nullptr;
        return &m_rows[static_cast<std::size_t>(row)];
    }

protected:
    virtual QVariant valueOf(const Row &row, int role) const = 0;

    // The roles a row's dataChanged names when `before` becomes `after`: by default those whose
    // values differ. A model whose rows carry a fingerprint answers from it instead of reading
    // every role's value.
    virtual QList<int> changedRoles(const Row &before, const Row &after) const
    {
        return differingRoles(before, after);
    }

    // The roles whose values differ between two versions of a row, in role order.
    QList<int> differingRoles(const Row &before, const Row &after) const
    {
        QList<int> roles = roleNames().keys();
        std::sort(roles.begin(), roles.end());
        QList<int> differing;
        for (int role : std::as_const(roles)) {
            if (valueOf(before, role) != valueOf(after, role))
                differing.append(role);
        }
        return differing;
    }

    const Row *rowOf(const QModelIndex &index) const
    {
        if (!index.isValid() || index.parent().isValid() || index.column() != 0)
            return nullptr;
        return rowAt(index.row());
    }

    // `keyOf(row)` gives a row's key; of rows of `next` that share a key only the first is
    // shown.
    template<typename KeyOf>
    void syncByKey(std::vector<Row> next, KeyOf keyOf)
    {
        syncRangeByKey(0, m_rows.size(), std::move(next), keyOf);
    }

    // Rows [first, end) become `next`, announced by key as syncByKey does, while the rows
    // outside stay as they are (a change near one end of a long list costs what it touches).
    template<typename KeyOf>
    void syncRangeByKey(std::size_t first, std::size_t end, std::vector<Row> next, KeyOf keyOf)
    {
        Q_ASSERT(first <= end && end <= m_rows.size());
        // One row per key.
        QSet<QString> nextKeys;
        nextKeys.reserve(static_cast<qsizetype>(next.size()));
        std::vector<Row> unique;
        unique.reserve(next.size());
        for (Row &row : next) {
            const QString key = keyOf(row);
            if (nextKeys.contains(key))
                continue;
            nextKeys.insert(key);
            unique.push_back(std::move(row));
        }

        // Rows whose key left, in runs from the end.
        const auto start = static_cast<std::ptrdiff_t>(first);
        for (auto last = static_cast<std::ptrdiff_t>(end) - 1; last >= start;) {
            if (nextKeys.contains(keyOf(m_rows[static_cast<std::size_t>(last)]))) {
                --last;
                continue;
            }
            std::ptrdiff_t from = last;
            while (from > start
                   && !nextKeys.contains(keyOf(m_rows[static_cast<std::size_t>(from - 1)])))
                --from;
            beginRemoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(last));
            m_rows.erase(m_rows.begin() + from, m_rows.begin() + last + 1);
            endRemoveRows();
            end -= static_cast<std::size_t>(last - from + 1);
            last = from - 1;
        }

        QSet<QString> shownKeys;
        shownKeys.reserve(static_cast<qsizetype>(end - first));
        for (std::size_t k = first; k < end; ++k)
            shownKeys.insert(keyOf(m_rows[k]));

        std::size_t i = 0;
        while (i < unique.size()) {
            const std::size_t at = first + i;
            const QString key = keyOf(unique[i]);
            if (at < end && keyOf(m_rows[at]) == key) {
                update(at, std::move(unique[i]));
                ++i;
                continue;
            }
            if (shownKeys.contains(key)) {
                std::size_t from = at + 1;
                while (from < end && keyOf(m_rows[from]) != key)
                    ++from;
                // The model's move target is the row before which the moved row lands.
                beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from),
                              QModelIndex(), static_cast<int>(at));
                Row moved = std::move(m_rows[from]);
                m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(from));
                m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
                endMoveRows();
                update(at, std::move(unique[i]));
                ++i;
                continue;
            }
            // A run of new keys goes in as one insert.
            std::size_t stop = i + 1;
            while (stop < unique.size() && !shownKeys.contains(keyOf(unique[stop])))
                ++stop;
            beginInsertRows(QModelIndex(), static_cast<int>(at),
                            static_cast<int>(first + stop - 1));
            for (std::size_t k = i; k < stop; ++k)
                shownKeys.insert(keyOf(unique[k]));
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at),
                          std::make_move_iterator(unique.begin() + static_cast<std::ptrdiff_t>(i)),
                          std::make_move_iterator(unique.begin() + static_cast<std::ptrdiff_t>(stop)));
            end += stop - i;
            endInsertRows();
            i = stop;
        }
        removeRange(first + unique.size(), end);
    }

    // Another source altogether (another chat): the views start over.
    void resetRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    void syncByIndex(std::vector<Row> next)
    {
        removeTail(next.size());
        const std::size_t common = std::min(m_rows.size(), next.size());
        for (std::size_t i = 0; i < common; ++i)
            update(i, std::move(next[i]));
        if (next.size() > m_rows.size()) {
            const int first = static_cast<int>(m_rows.size());
            beginInsertRows(QModelIndex(), first, static_cast<int>(next.size()) - 1);
            for (std::size_t k = m_rows.size(); k < next.size(); ++k)
                m_rows.push_back(std::move(next[k]));
            endInsertRows();
        }
    }

    // Row `at` becomes `next`; its dataChanged names `changedRoles`.
    void update(std::size_t at, Row next)
    {
        // Rows that compare equal need no role-by-role comparison.
        if constexpr (std::equality_comparable<Row>) {
            if (m_rows[at] == next)
                return;
        }
        const QList<int> roles = changedRoles(m_rows[at], next);
        m_rows[at] = std::move(next);
        if (roles.isEmpty())
            return;
        const QModelIndex changed = index(static_cast<int>(at));
        emit dataChanged(changed, changed, roles);
    }

private:
    void removeTail(std::size_t size) { removeRange(size, m_rows.size()); }

    void removeRange(std::size_t first, std::size_t end)
    {
        if (end <= first)
            return;
        beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(end) - 1);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(first),
                     m_rows.begin() + static_cast<std::ptrdiff_t>(end));
        endRemoveRows();
    }

    std::vector<Row> m_rows;
};

} // namespace quillora
