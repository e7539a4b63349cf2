/*
 * Derives a tab's next state by copying the old one and overwriting just the members a change
 * names.
 */
#include "features/chats/data/catalogue_tab.h"

namespace quillora {

CatalogueTab CatalogueTab::copyWith(const Changes &changes) const
{
    CatalogueTab next = *this;
    if (changes.items)
        next.items = *changes.items;
    if (changes.cursor)
        next.cursor = changes.cursor;
    // A flag of its own is needed because an absent cursor already means that the old one is kept.
    if (changes.clearCursor)
        next.cursor.reset();
    if (changes.loading)
        next.loading = *changes.loading;
    if (changes.loadingMore)
        next.loadingMore = *changes.loadingMore;
    if (changes.error)
        next.error = changes.error;
    if (changes.clearError)
        next.error.reset();
    if (changes.asked)
        next.asked = *changes.asked;
    return next;
}

} // namespace quillora
