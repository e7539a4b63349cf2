#pragma once
// The preview of a chat's latest message, as a chat row carries it.

#include "core/json/json_fwd.h"
#include "features/chats/domain/chat_enums.h"

#include <QString>

#include <optional>

namespace quillora {

struct ChatLastMessage {
    QString id;
    QString senderId; // empty when the server gives none
    std::optional<QString> senderName;
    QString preview;  // empty when none
    std::optional<ChatListReceipt> receipt;

    // None unless `value` is an object whose "id" is a string. TypeError for a non-text
    // "senderId", "senderName" or "preview" or a non-integer "sequence"; FormatException for a
    // "createdAt" text that is no valid time. "createdAt", "sequence" and "senderGuest" are not
    // kept; an unknown "receipt" reads as none.
    static std::optional<ChatLastMessage> tryFrom(const Json &value);

    bool operator==(const ChatLastMessage &) const = default;
};

} // namespace quillora
