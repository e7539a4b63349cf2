/*
 * Turns a directory reply into a page, keeping the order of its people and the cursor for the next
 * request.
 */
#include "features/users/domain/workspace_user_page.h"

#include "core/json/json.h"

namespace quillora {

WorkspaceUserPage WorkspaceUserPage::fromJson(const Json &json)
{
    const Json *items = lenientArray(json, "items");
    if (!items)
        throw FormatException("user directory response without items");
    WorkspaceUserPage page;
    // The full count is an upper bound, since skipped elements leave the list shorter.
    page.items.reserve(items->size());
    for (const Json &element : *items) {
        if (element.is_object())
            page.items.push_back(WorkspaceUser::fromJson(element));
    }
    page.nextCursor = typeErrorsAsFormat([&] { return optionalString(json, "nextCursor"); });
    return page;
}

} // namespace quillora
