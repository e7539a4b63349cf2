#pragma once
// What the GIF renderer draws, taken out of GIF content data.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct GifSnapshot {
    QString assetId;
    QString mediaUrl; // non-empty
    qint64 width = 0;  // > 0
    qint64 height = 0; // > 0
    QString alt;
    QString title;
    QString label; // the provider's attribution label

    // None unless "mediaUrl" is a non-empty string and "width" and "height" are integers above 0.
    // "provider", "assetId", "previewUrl", "alt", "title" and the attribution's "label" must be
    // strings or null (TypeError otherwise).
    static std::optional<GifSnapshot> fromData(const Json &data);

    // The accessible label: `alt`, else `title`, else `fallback`.
    QString describe(const QString &fallback) const;

    bool operator==(const GifSnapshot &) const = default;
};

} // namespace quillora
