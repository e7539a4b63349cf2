/*
 * Reads one catch-up page, keeping its event objects as raw JSON in the order they came.
 */
#include "features/chats/domain/chat_sync_page.h"

#include "core/json/json.h"

namespace quillora {

ChatSyncPage ChatSyncPage::fromJson(const Json &json)
{
    ChatSyncPage page;
    // Unlike the chat list page, a page without an events list is accepted, so its cursor and
    // flags still get through.
    if (const Json *events = lenientArray(json, "events")) {
        for (const Json &event : *events) {
            if (event.is_object())
                page.events.push_back(event);
        }
    }
    page.nextCursor = optionalString(json, "nextCursor");
    page.hasMore = optionalBool(json, "hasMore").value_or(false);
    page.resetRequired = optionalBool(json, "resetRequired").value_or(false);
    page.sequence = optionalInt(json, "sequence");
    return page;
}

} // namespace quillora
