/*
 * Reads link preview cards and their images from JSON and derives the source name shown for a
 * card. A card without a usable web address is refused as a whole, while a bad image costs the
 * card only its picture. Both card types share one host helper, so their labels follow the same
 * rule.
 */
#include "features/messages/domain/link_preview.h"

#include "core/json/json.h"

namespace quillora {

namespace {

QString hostWithoutWww(const QUrl &url)
{
    QString host = url.host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

} // namespace

std::optional<LinkPreviewImage> LinkPreviewImage::fromData(const Json &value)
{
    const auto url = lenientString(value, "url");
    const auto width = lenientInt(value, "width");
    const auto height = lenientInt(value, "height");
    if (!url || url->isEmpty() || !width || *width <= 0 || !height || *height <= 0)
        return std::nullopt;
    return LinkPreviewImage{*url, *width, *height};
}

QString LinkPreview::host() const { return hostWithoutWww(url); }

QString LinkPreview::sourceLabel() const { return siteName.isEmpty() ? host() : siteName; }

QString LinkPreview::toString() const
{
    // The single arg call fills the markers in one pass, so a "%1" inside a site name is not taken
    // for a marker.
    return QStringLiteral("LinkPreview(%1, %2..%3 → %4)")
        .arg(sourceLabel(), QString::number(start), QString::number(end), url.toString());
}

std::optional<LinkPreviewMetadata> LinkPreviewMetadata::fromData(const Json &value)
{
    const auto text = lenientString(value, "url");
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto url = parseWebAddress(*text);
    if (!url)
        return std::nullopt;
    LinkPreviewMetadata metadata;
    metadata.url = *url;
    metadata.siteName = lenientString(value, "siteName").value_or(QString());
    metadata.title = lenientString(value, "title").value_or(QString());
    metadata.description = lenientString(value, "description").value_or(QString());
    // An image with, say, width 0 leaves `image` empty and the card valid.
    if (const Json *image = findMember(value, "image"))
        metadata.image = LinkPreviewImage::fromData(*image);
    return metadata;
}

QString LinkPreviewMetadata::host() const { return hostWithoutWww(url); }

QString LinkPreviewMetadata::sourceLabel() const
{
    return siteName.isEmpty() ? host() : siteName;
}

} // namespace quillora
