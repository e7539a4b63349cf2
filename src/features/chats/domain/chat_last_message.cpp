/*
 * Reads the last message of a chat row from JSON: without a usable id there is no message, while a
 * malformed optional member throws out of tryFrom.
 */
#include "features/chats/domain/chat_last_message.h"

#include "core/json/json.h"
#include "features/chats/domain/chat_time.h"

namespace quillora {

std::optional<ChatLastMessage> ChatLastMessage::tryFrom(const Json &value)
{
    // Only a missing or non-text id is turned away; an empty one passes, unlike in
    // ChatListItem::fromJson.
    const auto id = lenientString(value, "id");
    if (!id)
        return std::nullopt;
    ChatLastMessage message;
    message.id = *id;
    message.senderId = optionalString(value, "senderId").value_or(QString());
    message.senderName = optionalString(value, "senderName");
    message.preview = optionalString(value, "preview").value_or(QString());
    if (const auto receipt = lenientString(value, "receipt"))
        message.receipt = fromName<ChatListReceipt>(*receipt);
    // Checked though not kept: a malformed message fails its chat row.
    (void)chat_time::read(value, "createdAt");
    (void)optionalInt(value, "sequence");
    return message;
}

} // namespace quillora
