#pragma once
// One file of a chat's attachment catalogue, and the page that carries entries.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/attachments/domain/attachment.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace quillora {

struct ChatAttachmentEntry {
    QString attachmentId;
    QString messageId; // the message that carried the file
    QString fileName;
    QString mimeType;
    qint64 byteSize = 0;
    QString downloadUrl;
    Instant messageCreatedAt;
    std::optional<QString> previewUrl;
    PreviewStatus previewStatus = PreviewStatus::pending;
    std::optional<QString> authorName;
    std::optional<std::chrono::milliseconds> duration; // only above 0

    // None unless `json` is an object with non-empty "attachmentId" and "messageId", texts
    // "fileName", "mimeType" and "downloadUrl", an integer "byteSize" and a readable
    // "messageCreatedAt". An optional member of the wrong type ("previewUrl" as a number)
    // makes the entry malformed too.
    static std::optional<ChatAttachmentEntry> tryFrom(const Json &json);

    bool isImage() const { return mimeType.startsWith(u"image/"); }
    bool isVideo() const { return mimeType.startsWith(u"video/"); }
    // m:ss under an hour, h:mm:ss from an hour, truncated (59 999 ms reads 0:59); none without
    // a duration.
    std::optional<QString> readableDuration() const;
    // The file as the viewers and the downloader take it: stored and scanned, not playable,
    // without dimensions, duration or local file.
    Attachment asAttachment() const;

    bool operator==(const ChatAttachmentEntry &) const = default;
};

struct ChatAttachmentPage {
    std::vector<ChatAttachmentEntry> items; // the entries tryFrom accepts, in order
    std::optional<QString> nextCursor;

    // An absent or non-list "items" gives no entries. A "nextCursor" that is neither a text
    // nor null is a FormatException.
    static ChatAttachmentPage fromJson(const Json &json);

    bool operator==(const ChatAttachmentPage &) const = default;
};

} // namespace quillora
