/*
 * Holds the open overlays as a flat list and publishes them to QML as rows. New entries go at the
 * end, so row order is opening order, while removal searches by id because positions shift as
 * earlier overlays close.
 */
#include "ui/kit/overlay_request_model.h"

namespace quillora {

int OverlayRequestModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OverlayRequestModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case KindRole:
        return row.kind;
    case DataRole:
        return row.data;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverlayRequestModel::roleNames() const
{
    return {{IdRole, "requestId"}, {KindRole, "kind"}, {DataRole, "payload"}};
}

void OverlayRequestModel::append(int id, const QString &kind, const QVariantMap &data)
{
    const int row = int(m_rows.size());
    // Both bounds are inclusive: with two rows present, the new one is announced as 2 to 2 before
    // the list grows.
    beginInsertRows({}, row, row);
    m_rows.append({id, kind, data});
    endInsertRows();
}

bool OverlayRequestModel::remove(int id)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
            return true;
        }
    }
    return false;
}

bool OverlayRequestModel::contains(int id) const
{
    // Relies on rows having a non-empty kind, since an empty string is also kindOf's answer for an
    // unknown id.
    return !kindOf(id).isEmpty();
}

QString OverlayRequestModel::kindOf(int id) const
{
    for (const Row &row : m_rows) {
        if (row.id == id)
            return row.kind;
    }
    return {};
}

} // namespace quillora

#include "moc_overlay_request_model.cpp"
