/*
 * Reads one page of the roster, passing each object element to ChatMember::fromJson and turning a
 * wrongly typed cursor into the same kind of exception as a malformed member.
 */
#include "features/chats/domain/chat_member_page.h"

#include "core/json/json.h"

namespace quillora {

ChatMemberPage ChatMemberPage::fromJson(const Json &json)
{
    const Json *items = lenientArray(json, "items");
    if (!items)
        throw FormatException("members response without items");
    ChatMemberPage page;
    page.items.reserve(items->size());
    for (const Json &element : *items) {
        if (element.is_object())
            page.items.push_back(ChatMember::fromJson(element));
    }
    page.nextCursor = typeErrorsAsFormat([&] { return optionalString(json, "nextCursor"); });
    return page;
}

} // namespace quillora
