/*
 * Reads a page of thread rows whose list is required but whose cursor is optional.
 */
#include "features/chats/domain/thread_page.h"

namespace quillora {

ThreadPage ThreadPage::fromJson(const Json &json)
{
    const Json *items = lenientArray(json, "items");
    if (!items)
        throw FormatException("thread page without items");
    ThreadPage page;
    page.items = ChatListItem::listFromJson(*items);
    // A missing, non-text or empty cursor leaves nextCursor unset instead of failing the page.
    if (auto cursor = lenientString(json, "nextCursor"); cursor && !cursor->isEmpty())
        page.nextCursor = std::move(cursor);
    return page;
}

} // namespace quillora
