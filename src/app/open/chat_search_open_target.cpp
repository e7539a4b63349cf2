// `--open chat-search:<title>`: a chat by its title with its in-chat search asked for, as the
// information pane's "Поиск в чате" asks.

#include "app/open/open_target.h"

#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/timeline_store.h"

#include <QPointer>

namespace quillora {

namespace {

OpenResult openChatSearch(OpenTargetContext &context)
{
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    context.home.selectChat(row->id);
    context.home.searchThisChat();
    // Shown once the conversation took the request (the search bar is then open).
    return OpenResult::showing([home = QPointer(&context.home), id = row->id] {
        if (!home || home->selectedChatId() != id || home->pane() != HomePane::conversation
            || home->searchInChatRequested())
            return false;
        const TimelineStore *timeline = home->openTimeline(id);
        return !timeline || timeline->phase() != TimelinePhase::Loading;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(chatSearchTarget, {
    .name = QStringLiteral("chat-search"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("a chat with this title, its in-chat search open"),
    .open = quillora::openChatSearch,
})
