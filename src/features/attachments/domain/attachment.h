#pragma once
// One stored (or about to be stored) file of a message, as the uploads service describes it and
// as message content carries it.

#include "core/json/json_fwd.h"
#include "features/attachments/domain/attachment_enums.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quillora {

struct PickedFile;

struct Attachment {
    QString id;
    QString fileName;
    QString mimeType = QStringLiteral("application/octet-stream");
    qint64 byteSize = 0;
    QString downloadUrl; // a path under /v1 or an absolute URL; empty while provisional
    UploadStatus status = UploadStatus::pending;
    ScanStatus scanStatus = ScanStatus::pending;
    std::optional<QString> previewUrl;
    PreviewStatus previewStatus = PreviewStatus::pending;
    PreviewStatus playbackStatus = PreviewStatus::pending;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> durationMs;
    std::optional<QString> localLocator; // the local file it was made from; client only

    // The uploads service's shape. Throws FormatException("attachment without an id") for a
    // missing, non-text or empty "id"; TypeError for an optional member of the wrong type.
    static Attachment fromJson(const Json &json);

    // The shape inside message content ("attachmentId", "url", ...). None unless the five
    // required members are well-formed; TypeError for an optional member of the wrong type.
    static std::optional<Attachment> tryFrom(const Json &json);

    // A not yet stored attachment for a local file.
    static Attachment provisional(const PickedFile &file, const QString &id,
                                  const QString &downloadUrl);

    // The uploads service's shape: 13 members in fixed order, absent values as null, without
    // `localLocator`.
    Json toJson() const;

    bool isImage() const;
    bool isVideo() const;
    bool hasPreview() const;
    // Stored, scanned, and for pictures and videos past their preview (videos also playable).
    bool isReadyForConsumption() const;
    // `durationMs` when it is above 0.
    std::optional<std::chrono::milliseconds> duration() const;
    QString readableSize() const;

    bool operator==(const Attachment &) const = default;
};

} // namespace quillora
