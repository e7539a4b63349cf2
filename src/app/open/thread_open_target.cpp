// `--open thread:<title>`: a thread the person follows, by its title, opened in the threads
// section as a click on its row does.

#include "app/open/open_target.h"

#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/timeline_store.h"

#include <QPointer>
#include <memory>
#include <QStringList>

namespace quillora {

namespace {

ChatListItemPtr followedThread(const ChatListStore &chats, const QString &title)
{
    for (const ChatListItemPtr &row : chats.threads()) {
        if (row && row->title == title)
            return row;
    }
    return nullptr;
}

// Shown once the threads section shows the thread's conversation with its timeline read.
bool threadShown(HomeViewModel &home, const QString &id)
{
    if (home.selectedChatId() != id || home.pane() != HomePane::conversation)
        return false;
    const TimelineStore *timeline = home.openTimeline(id);
    return !timeline || timeline->phase() != TimelinePhase::Loading;
}

// A thread is no row of the chat list: it is held open, as a click on its row in the threads
// section does.
void showThread(HomeViewModel &home, const ChatListItem &thread)
{
    home.showOwnThread(thread);
}

OpenResult openFollowedThread(OpenTargetContext &context)
{
    if (const ChatListItemPtr row = followedThread(context.chats, context.argument)) {
        showThread(context.home, *row);
        return OpenResult::showing([home = QPointer(&context.home), id = row->id] {
            return home && threadShown(*home, id);
        });
    }
    const QList<ChatListItemPtr> threads = context.chats.threads();
    if (threads.isEmpty()) {
        // The threads are read after the chat list goes live: the thread opens when they come.
        auto opened = std::make_shared<QString>();
        return OpenResult::showing([home = QPointer(&context.home),
                                    chats = QPointer(&context.chats), title = context.argument,
                                    opened] {
            if (!home || !chats)
                return false;
            if (opened->isEmpty()) {
                const ChatListItemPtr row = followedThread(*chats, title);
                if (!row)
                    return false;
                *opened = row->id;
                showThread(*home, *row);
            }
            return threadShown(*home, *opened);
        });
    }
    QStringList titles;
    for (const ChatListItemPtr &row : threads) {
        if (row)
            titles << QStringLiteral("\"%1\"").arg(row->title);
    }
    return OpenResult::failed(QStringLiteral("no followed thread titled \"%1\"; there are: %2")
                                  .arg(context.argument, titles.join(u", ")));
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(threadTarget, {
    .name = QStringLiteral("thread"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("a followed thread with this title, opened"),
    .open = quillora::openFollowedThread,
})
