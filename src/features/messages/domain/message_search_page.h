#pragma once
// One page of message search hits.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/messages/domain/message_snippet.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct MessageSearchResult {
    QString messageId; // non-empty
    QString chatId;    // non-empty
    MessageSnippet snippet;
    Instant createdAt; // the Unix epoch when the hit has no time
    std::optional<QString> senderId;

    // None unless an object whose "messageId" and "chatId" are non-empty texts. A "createdAt"
    // text that is no ISO-8601 time is a format error; "sequence" and "revision" other than
    // integers, or "senderId" and "contentType" other than texts, are TypeErrors.
    static std::optional<MessageSearchResult> tryFrom(const Json &value);

    bool operator==(const MessageSearchResult &) const = default;
};

struct MessageSearchPage {
    QList<MessageSearchResult> results; // in the server's order
    std::optional<QString> nextCursor;  // none: no further page

    // "results" must be a list ("search response without results"); entries that yield no hit
    // are skipped.
    static MessageSearchPage fromJson(const Json &json);
};

} // namespace quillora
