/*
 * Exposes a list of GIF records to QML as model rows. setItems() hands the new list to the base
 * class's keyed sync, and valueOf() answers for one record and role under the names in
 * roleNames().
 */
#include "features/attachments/presentation/gif_items_model.h"

namespace quillora {

GifItemsModel::GifItemsModel(QObject *parent) : RowListModel<GifItem>(parent)
{
}

QHash<int, QByteArray> GifItemsModel::roleNames() const
{
    return {
        {ProviderRole, "provider"},
        {AssetIdRole, "assetId"},
        {PreviewUrlRole, "previewUrl"},
        {MediaUrlRole, "mediaUrl"},
        {WidthRole, "gifWidth"},
        {HeightRole, "gifHeight"},
        {SpokenNameRole, "spokenName"},
        {LabelRole, "label"},
    };
}

void GifItemsModel::setItems(const QList<GifItem> &items)
{
    const int before = rowCount();
    // The newline keeps the two parts of the key apart: without it "a" + "bc" and "ab" + "c" would
    // give the same key for different GIFs.
    syncByKey(std::vector<GifItem>(items.begin(), items.end()), [](const GifItem &item) {
        return item.provider + QLatin1Char('\n') + item.assetId;
    });
    // Compared with the count before the sync, so replacing GIFs one for one does not emit.
    if (rowCount() != before)
        emit countChanged();
}

QVariant GifItemsModel::valueOf(const GifItem &item, int role) const
{
    switch (role) {
    case ProviderRole: return item.provider;
    case AssetIdRole: return item.assetId;
    case PreviewUrlRole: return item.previewUrl;
    case MediaUrlRole: return item.mediaUrl;
    case WidthRole: return item.width;
    case HeightRole: return item.height;
    case SpokenNameRole: return item.spokenName();
    case LabelRole: return item.label;
    default: return {};
    }
}

} // namespace quillora

#include "moc_gif_items_model.cpp"
