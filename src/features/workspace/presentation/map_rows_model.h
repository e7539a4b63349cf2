#pragma once
// A list model of rows given as maps, one role per key named at construction, following the
// whole new list change by change (rows matched by their "id"). The screens of this feature
// compute each row's values in their view model and hand the list over.

#include "core/util/row_list_model.h"

#include <QByteArrayList>
#include <QVariantMap>

namespace quillora {

class MapRowsModel : public RowListModel<QVariantMap> {
    Q_OBJECT
public:
    MapRowsModel(QByteArrayList roles, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }
    void setRows(std::vector<QVariantMap> rows);
    // The row whose "id" is `id`, or null.
    const QVariantMap *find(const QString &id) const;

protected:
    QVariant valueOf(const QVariantMap &row, int role) const override;

private:
    QHash<int, QByteArray> m_roleNames;
};

} // namespace quillora
