#pragma once
// The user's server-side draft of a chat, as a chat row carries it.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillora {

struct ChatDraft {
    qint64 revision = 0;
    QString text;
    std::optional<QString> replyToMessageId;
    std::optional<Instant> updatedAt;

    // None unless `value` is an object whose "text" is a string (an empty one counts). A
    // "revision" that is not an integer reads as 0; a non-text "updatedAt" as none. TypeError
    // for a non-text "replyToMessageId"; FormatException for an unreadable "updatedAt" text.
    static std::optional<ChatDraft> tryFrom(const Json &value);

    // "revision", "text", "replyToMessageId", "updatedAt" (UTC text or null).
    Json toJson() const;

    // "ChatDraft(rev <revision>, <length> chars)": no draft text in logs.
    QString toString() const;

    bool operator==(const ChatDraft &) const = default;
};

} // namespace quillora
