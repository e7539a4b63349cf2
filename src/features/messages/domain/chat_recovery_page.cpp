/*
 * Turns a sync answer into a page, checking the event list and the cursor before it reads anything
 * else and passing the list's objects to ChatEvent::fromJson.
 */
#include "features/messages/domain/chat_recovery_page.h"

namespace quillora {

ChatRecoveryPage ChatRecoveryPage::fromJson(const Json &json)
{
    const Json *events = findMember(json, "events");
    const Json *cursor = findMember(json, "nextCursor");
    if (!events || !events->is_array() || !cursor || !cursor->is_string())
        throw FormatException("recovery response without events or cursor");

    ChatRecoveryPage page;
    page.resetRequired = optionalBool(json, "resetRequired").value_or(false);
    page.resetReason = optionalString(json, "resetReason");
    for (const Json &entry : *events) {
        if (entry.is_object())
            page.events.append(ChatEvent::fromJson(entry));
    }
    page.nextCursor = toQString(cursor->get_ref<const std::string &>());
    // A missing sequence reads as 0 and cannot be told apart from a 0 that was sent.
    page.sequence = optionalInt(json, "sequence").value_or(0);
    page.hasMore = optionalBool(json, "hasMore").value_or(false);
    return page;
}

} // namespace quillora
