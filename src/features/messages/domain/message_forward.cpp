/*
 * Reads a forwarded message's origin from JSON: without a usable source and mode there is none,
 * while the sender's name is optional.
 */
#include "features/messages/domain/message_forward.h"

#include "core/json/json.h"

namespace quillora {

std::optional<MessageForward> MessageForward::tryFrom(const Json &value)
{
    const auto source = lenientString(value, "sourceMessageId");
    const auto modeName = lenientString(value, "mode");
    if (!source || source->isEmpty() || !modeName)
        return std::nullopt;
    const auto mode = fromName<ForwardMode>(*modeName);
    if (!mode)
        return std::nullopt;
    static const Json kEmpty = Json::object();
    const Json *original = lenientObject(value, "originalSender");
    // A sender that is no object reads as an empty one, so the forward survives without a name.
    const Json &sender = original ? *original : kEmpty;
    (void)optionalString(sender, "id"); // checked, not kept
    return MessageForward{*mode, optionalString(sender, "displayName")};
}

} // namespace quillora
