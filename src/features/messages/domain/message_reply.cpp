/*
 * Reads a reply's reference, flattening the members of its snapshot into the reply itself.
 */
#include "features/messages/domain/message_reply.h"

#include "core/json/json.h"

namespace quillora {

std::optional<MessageReply> MessageReply::tryFrom(const Json &value)
{
    const auto messageId = lenientString(value, "messageId");
    if (!messageId || messageId->isEmpty())
        return std::nullopt;
    // An empty object takes the place of a missing snapshot, so the reads below give none without
    // a separate branch.
    static const Json kEmpty = Json::object();
    const Json *snapshot = lenientObject(value, "snapshot");
    const Json &shot = snapshot ? *snapshot : kEmpty;
    (void)optionalString(shot, "senderId"); // checked, not kept
    return MessageReply{*messageId, optionalString(shot, "senderName"),
                        optionalString(shot, "contentType"), optionalString(shot, "preview")};
}

bool MessageReply::hasSnapshot() const
{
    // Empty strings count as absent here, although tryFrom keeps them as read.
    if (preview && !preview->isEmpty())
        return true;
    return senderName && !senderName->isEmpty();
}

} // namespace quillora
