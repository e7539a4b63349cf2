/*
 * Reads one page of chat rows with its cursors; without an items list there is no page, and
 * wrongly typed cursors throw rather than read as none.
 */
#include "features/chats/domain/chat_list_page.h"

namespace quillora {

ChatListPage ChatListPage::fromJson(const Json &json)
{
    const Json *items = lenientArray(json, "items");
    if (!items)
        throw FormatException("chat list response without items");
    ChatListPage page;
    page.items = ChatListItem::listFromJson(*items);
    page.nextCursor = optionalString(json, "nextCursor");
    page.accountCursor = optionalString(json, "accountCursor");
    page.accountSequence = optionalInt(json, "accountSequence");
    return page;
}

} // namespace quillora
