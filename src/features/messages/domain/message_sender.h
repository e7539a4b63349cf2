#pragma once
// Who sent a message, as the server describes the sender beside the message.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct MessageSender {
    QString id;          // non-empty
    QString displayName; // non-empty
    std::optional<QString> avatarUrl;
    bool guest = false;

    // None unless an object with a non-empty id ("principalId", else "id") and a non-empty name
    // ("displayName", else "name"). "principalType"/"type" and "avatarUrl" must be strings or
    // null (TypeError otherwise).
    static std::optional<MessageSender> tryFrom(const Json &value);

    bool operator==(const MessageSender &) const = default;
};

} // namespace quillora
