#pragma once
// Link preview cards: the one the server attaches to a message (with the link's span in the
// text, UTF-16 offsets, end exclusive) and the one the preview endpoint answers for the composer.

#include "core/json/json_fwd.h"
#include "core/util/web_address.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

struct LinkPreviewImage {
    QString url;     // non-empty
    qint64 width = 0;  // > 0
    qint64 height = 0; // > 0

    // An object whose "url" is a non-empty string and "width" and "height" integers above 0.
    static std::optional<LinkPreviewImage> fromData(const Json &value);

    bool operator==(const LinkPreviewImage &) const = default;
};

struct LinkPreview {
    QUrl url; // http or https, with a host
    qsizetype start = 0;
    qsizetype end = 0;
    QString siteName;
    QString title;
    QString description;
    std::optional<LinkPreviewImage> image;

    // The URL's host without a leading "www.".
    QString host() const;
    // `siteName` when non-empty, else `host`.
    QString sourceLabel() const;
    // "LinkPreview(<source label>, <start>..<end> → <url>)"
    QString toString() const;

    bool operator==(const LinkPreview &) const = default;
};

struct LinkPreviewMetadata {
    QUrl url;
    QString siteName;
    QString title;
    QString description;
    std::optional<LinkPreviewImage> image;

    // An object whose "url" is a non-empty http or https address with a host.
    static std::optional<LinkPreviewMetadata> fromData(const Json &value);

    QString host() const;
    QString sourceLabel() const;

    bool operator==(const LinkPreviewMetadata &) const = default;
};

} // namespace quillora
