/*
 * Adapts rows held as maps to a list model: construction numbers the given keys as roles, and
 * reading a role looks its key up in the row.
 */
#include "features/workspace/presentation/map_rows_model.h"

namespace quillora {

MapRowsModel::MapRowsModel(QByteArrayList roles, QObject *parent)
    : RowListModel<QVariantMap>(parent)
{
    // Roles follow the order of the list, the first key getting Qt::UserRole + 1 and the second +
    // 2.
    int role = Qt::UserRole + 1;
    for (const QByteArray &name : roles)
        m_roleNames.insert(role++, name);
}

void MapRowsModel::setRows(std::vector<QVariantMap> rows)
{
    syncByKey(std::move(rows), [](const QVariantMap &row) {
        return row.value(QStringLiteral("id")).toString();
    });
}

const QVariantMap *MapRowsModel::find(const QString &id) const
{
    // The result points into the model's own rows, so use it before the next setRows().
    for (const QVariantMap &row : rows()) {
        if (row.value(QStringLiteral("id")).toString() == id)
            return &row;
    }
    return nullptr;
}

QVariant MapRowsModel::valueOf(const QVariantMap &row, int role) const
{
    const auto name = m_roleNames.constFind(role);
    return name == m_roleNames.cend() ? QVariant() : row.value(QString::fromLatin1(*name));
}

} // namespace quillora

#include "moc_map_rows_model.cpp"
