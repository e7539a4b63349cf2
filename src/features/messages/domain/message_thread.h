#pragma once
// The thread summary that a thread's root message carries.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

struct MessageThread {
    QString id; // non-empty
    QString title;
    qint64 replyCount = 0;
    std::optional<Instant> lastReplyAt;
    QStringList lastAuthors; // at most 3, each non-empty
    bool archived = false;

    // None unless an object with a non-empty string "id"; every other member is read leniently.
    static std::optional<MessageThread> tryFrom(const Json &value);

    // {"id", "title", "replyCount", "lastReplyAt", "lastAuthors", "archived"} in that order.
    Json toJson() const;

    bool operator==(const MessageThread &) const = default;
};

} // namespace quillora
