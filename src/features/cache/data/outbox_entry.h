#pragma once
// One unsent message of the legacy per-chat outbox.

#include "core/json/json.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillora {

struct Message;

struct OutboxEntry {
    QString clientId;
    QString chatId;
    Instant createdAt;
    bool failed = false;
    std::optional<QString> text;         // plain messages only
    std::optional<QString> attachmentId; // an attachment message's uploaded attachment
    std::optional<QString> contentType;  // an attachment message's content type
    std::optional<QString> forwardOf;
    std::optional<QString> forwardMode; // "attributed", "anonymous" or "copy"
    std::optional<QString> replyTo;
    std::optional<Json> annotations; // a plain message's annotations object
    // An attachment message's caption, its annotations, its album and the attachment as the
    // message content describes it: enough to show and send it again after a restart.
    std::optional<QString> caption;
    std::optional<Json> captionAnnotations;
    std::optional<QString> groupId;
    std::optional<Json> attachment;

    // The stored payload: "text", "attachmentId", "contentType", "forwardOf", "forwardMode",
    // "replyTo", "annotations", then "caption", "captionAnnotations", "groupId", "attachment",
    // in this order, each only when set. Readers that predate the last four ignore them.
    Json toJson() const;

    // Reads a stored row. None when the payload is not well-formed JSON or not an object; a
    // text key holding another type is a TypeError.
    static std::optional<OutboxEntry> tryFrom(const QString &chatId, const QString &clientId,
                                              qint64 createdAtMillis, bool failed,
                                              const QString &payload);

    bool operator==(const OutboxEntry &) const = default;
};

// The entry of a pending message. A plain message (no attachment, not a forward) keeps its
// display text and annotations; an attachment message keeps its content type, caption, caption
// annotations, album and attachment.
OutboxEntry outboxEntryFor(const Message &message, const std::optional<QString> &attachmentId,
                           const QString &chatId, const std::optional<QString> &forwardMode,
                           const std::optional<QString> &forwardOf);

} // namespace quillora
