// `--open thread:<title>`: a thread the person follows, by its title, opened in the threads
// section as a click on its row would.

#include "app/open/open_target.h"

#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/timeline_store.h"

#include <QPointer>
#include <QStringList>

namespace quillora {

namespace {

OpenResult openFollowedThread(OpenTargetContext &context)
{
    QStringList titles;
    for (const ChatListItemPtr &row : context.chats.threads()) {
        if (!row)
            continue;
        if (row->title != context.argument) {
            titles << QStringLiteral("\"%1\"").arg(row->title);
            continue;
        }
        context.home.selectSection(QStringLiteral("threads"));
        context.home.selectChat(row->id);
        return OpenResult::showing([home = QPointer(&context.home), id = row->id] {
            if (!home || home->selectedChatId() != id || home->pane() != HomePane::conversation)
                return false;
            const TimelineStore *timeline = home->openTimeline(id);
            return !timeline || timeline->phase() != TimelinePhase::Loading;
        });
    }
    return OpenResult::failed(
        QStringLiteral("no followed thread titled \"%1\"; there are: %2")
            .arg(context.argument, titles.isEmpty() ? QStringLiteral("none") : titles.join(u", ")));
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(threadTarget, {
    .name = QStringLiteral("thread"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("a followed thread with this title, opened"),
    .open = quillora::openFollowedThread,
})
