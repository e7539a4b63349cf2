/*
 * Reads one page of members; a FormatException from a member passes straight to the caller, so no
 * partly read page is returned.
 */
#include "features/workspace/domain/workspace_member_page.h"

#include "core/json/json.h"

namespace quillora {

WorkspaceMemberPage WorkspaceMemberPage::fromJson(const Json &json)
{
    const Json *items = lenientArray(json, "items");
    if (!items)
        throw FormatException("member page without items");
    WorkspaceMemberPage page;
    for (const Json &item : *items) {
        if (item.is_object())
            page.items.push_back(WorkspaceMember::fromJson(item));
    }
    page.nextCursor = typeErrorsAsFormat([&] { return optionalString(json, "nextCursor"); });
    // After this, the presence of a cursor alone tells whether to ask for more.
    if (page.nextCursor && page.nextCursor->isEmpty())
        page.nextCursor.reset();
    return page;
}

} // namespace quillora
