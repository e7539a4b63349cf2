#pragma once
// The GIFs a picker shows, for QML: one row per GIF (by provider and asset id), following the
// store's list change by change.

#include "core/util/row_list_model.h"
#include "features/attachments/domain/gif_item.h"

namespace quillora {

class GifItemsModel : public RowListModel<GifItem> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ProviderRole = Qt::UserRole + 1,
        AssetIdRole,
        PreviewUrlRole,
        MediaUrlRole,
        WidthRole,
        HeightRole,
        SpokenNameRole,
        LabelRole,
    };
    Q_ENUM(Role)

    explicit GifItemsModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }
    void setItems(const QList<GifItem> &items);

signals:
    void countChanged();

protected:
    QVariant valueOf(const GifItem &item, int role) const override;
};

} // namespace quillora
