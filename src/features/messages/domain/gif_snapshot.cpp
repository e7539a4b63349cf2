/*
 * Turns the data of a GIF content into a value that is either complete enough to draw or absent,
 * and picks the text that stands for the picture.
 */
#include "features/messages/domain/gif_snapshot.h"

#include "core/json/json.h"

namespace quillora {

// The reads whose results are dropped still count: optionalString throws when a member has the
// wrong type, so a numeric "previewUrl" fails here although no field keeps it.
std::optional<GifSnapshot> GifSnapshot::fromData(const Json &data)
{
    (void)optionalString(data, "provider");
    (void)optionalString(data, "previewUrl");
    const auto assetId = optionalString(data, "assetId");
    const auto alt = optionalString(data, "alt");
    const auto title = optionalString(data, "title");
    std::optional<QString> label;
    if (const Json *attribution = lenientObject(data, "attribution"))
        label = optionalString(*attribution, "label");

    // From here a wrong type gives none instead of an exception, so a missing or zero width ends
    // in no snapshot.
    const auto mediaUrl = lenientString(data, "mediaUrl");
    const auto width = lenientInt(data, "width");
    const auto height = lenientInt(data, "height");
    if (!mediaUrl || mediaUrl->isEmpty() || !width || *width <= 0 || !height || *height <= 0)
        return std::nullopt;
    return GifSnapshot{assetId.value_or(QString()), *mediaUrl, *width, *height,
                       alt.value_or(QString()), title.value_or(QString()),
                       label.value_or(QString())};
}

QString GifSnapshot::describe(const QString &fallback) const
{
    if (!alt.isEmpty())
        return alt;
    if (!title.isEmpty())
        return title;
    return fallback;
}

} // namespace quillora
