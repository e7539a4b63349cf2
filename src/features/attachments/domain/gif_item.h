#pragma once
// One GIF of the outside provider, as the server's GIF endpoints give it and as the account's
// recent GIFs keep it. Two items are the same GIF when provider and asset id match.

#include "core/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct GifItem {
    QString provider;
    QString assetId;
    QString previewUrl;
    QString mediaUrl;
    qint64 width = 0;  // > 0
    qint64 height = 0; // > 0
    QString format = QStringLiteral("gif");
    QString alt;
    QString title;
    QString label; // the provider's attribution label; the credit shows only when not empty

    // `alt`, else `title`, else "GIF": the tile's accessible name and a sent GIF's name.
    QString spokenName() const;

    // None when a required key is missing or of another kind, or a side is not above 0.
    // Optional texts of another kind than text or null count as absent.
    static std::optional<GifItem> fromJson(const Json &json);
    // All ten keys, "attribution" always as {"provider", "label"}.
    Json toJson() const;

    friend bool operator==(const GifItem &a, const GifItem &b)
    {
        return a.provider == b.provider && a.assetId == b.assetId;
    }
};

// One page of a GIF listing: its items in reply order and the cursor of the next page.
struct GifPage {
    QList<GifItem> items;
    std::optional<QString> nextCursor; // none on the last page
};

} // namespace quillora
