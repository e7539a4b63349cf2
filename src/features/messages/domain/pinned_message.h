#pragma once
// A pinned message of a chat, and one page of a chat's pins.

#include "core/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct PinnedMessage {
    QString messageId; // non-empty
    qint64 sequence = 0;
    QString preview;

    // None unless an object with non-empty strings "messageId" and "chatId". A "pinnedAt"
    // string that is no ISO-8601 time is a format error; "pinnedBy"'s "userId" and
    // "displayName", "contentType" and "preview" of another type than string or null are
    // TypeErrors.
    static std::optional<PinnedMessage> tryFrom(const Json &value);

    // Ascending by sequence, then by message id in code-unit order. Negative, zero or positive.
    static int compare(const PinnedMessage &a, const PinnedMessage &b);

    // "PinnedMessage(<messageId>, seq <sequence>)"
    QString toString() const;

    bool operator==(const PinnedMessage &) const = default;
};

struct PinnedMessagePage {
    QList<PinnedMessage> pins;
    std::optional<QString> nextCursor;

    // "items": when a list, each entry read with PinnedMessage::tryFrom (refused ones skipped),
    // else no pins; "nextCursor": string or absent.
    static PinnedMessagePage fromJson(const Json &json);
};

} // namespace quillora
