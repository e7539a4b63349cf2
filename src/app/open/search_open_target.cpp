// `--open search:TEXT`: the chats section with TEXT typed in the chat list's search field, shown
// once the people and message searches have answered.

#include "app/open/open_target.h"

#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/message_search_store.h"
#include "features/users/data/user_directory_store.h"

#include <QPointer>

namespace quillora {

namespace {

// The text goes to the home in one call, and the returned check then watches two searches: the
// directory for people and the message store for messages.
OpenResult openSearch(OpenTargetContext &context)
{
    const QString text = context.argument.trimmed();
    // An argument of spaces alone trims to nothing and fails here, before the home is changed.
    if (text.isEmpty())
        return OpenResult::failed(QStringLiteral("search: needs a text"));
    context.home.selectSection(RailItem::chats);
    context.home.setCombinedQuery(text);
    QPointer<HomeViewModel> home(&context.home);
    QPointer<UserDirectoryStore> directory(&context.directory);
    return OpenResult::showing([home, directory, text] {
        // The query is compared as well as the searching flag: a directory still on another text
        // may be idle, and would otherwise pass as having answered this one.
        if (!home || !directory || directory->query() != text || directory->searching())
            return false;
        const MessageSearchStore &search = home->messageSearch();
        return search.phase() != MessageSearchPhase::Searching && !search.loadingMore();
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(searchTarget, {
    .name = QStringLiteral("search"),
    .argument = QStringLiteral("text"),
    .description = QStringLiteral("the chat list with TEXT typed: chats, people and messages"),
    .open = [](quillora::OpenTargetContext &context) { return quillora::openSearch(context); },
})
