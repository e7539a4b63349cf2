#pragma once
// The reference of a reply to the message it answers, with the server's snapshot of that message.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct MessageReply {
    QString messageId; // non-empty
    std::optional<QString> senderName;
    std::optional<QString> contentType;
    std::optional<QString> preview;

    // None unless an object with a non-empty string "messageId". The snapshot is read from
    // "snapshot"; its "senderId", "senderName", "contentType" and "preview" must be strings or
    // null (TypeError otherwise).
    static std::optional<MessageReply> tryFrom(const Json &value);

    // The preview is non-empty, or else the sender name is non-empty.
    bool hasSnapshot() const;

    bool operator==(const MessageReply &) const = default;
};

} // namespace quillora
