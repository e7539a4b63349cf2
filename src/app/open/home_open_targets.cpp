// The home's own places for `--open`: a chat by its title, its information pane, the archive
// and the new-chat screen. Each acts through the home's model as the person's click would.

#include "app/open/open_target.h"

#include "core/async/spawn.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/timeline_store.h"

#include <QPointer>

namespace quillora {

namespace {

// The chat is selected, its conversation shown and its timeline (when the pane opened one)
// past its first load.
bool conversationShown(const QPointer<HomeViewModel> &home, const QString &chatId)
{
    // The null test comes first because the home may be gone by the time the check runs. A
    // selected id is not enough: the row must be there too.
    if (!home || home->selectedChatId() != chatId || home->pane() != HomePane::conversation
        || !home->selectedRow())
        return false;
    // A missing timeline does not hold the result back, and neither does a failed one; only the
    // Loading phase does.
    const TimelineStore *timeline = home->openTimeline(chatId);
    return !timeline || timeline->phase() != TimelinePhase::Loading;
}

OpenResult openChat(OpenTargetContext &context)
{
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    context.home.selectChat(row->id);
    // The id is copied and the home guarded, since the check runs after this function has returned
    // and `row` and `context` are out of reach.
    return OpenResult::showing(
        [home = QPointer(&context.home), id = row->id] { return conversationShown(home, id); });
}

OpenResult openInfo(OpenTargetContext &context)
{
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    context.home.selectChat(row->id);
    context.home.openChatInfo(*row);
    // The expected pane is fixed now from the chat's kind, so the check can tell the requested
    // pane from one opened later.
    const HomePane pane =
        row->kind == ChatKind::direct ? HomePane::directInfo : HomePane::groupInfo;
    return OpenResult::showing([home = QPointer(&context.home), id = row->id, pane] {
        // A group's pane has to be past "loading" as well. For a direct chat the left side of the
        // || is already true, so the group screen is not consulted.
        return home && home->selectedChatId() == id && home->pane() == pane
               && (pane != HomePane::groupInfo || groupInformationSettled());
    });
}

OpenResult openArchive(OpenTargetContext &context)
{
    context.home.openArchive();
    // The archive screen reads its rows; the picture waits for them.
    ArchivedChatsStore &archive = context.home.archive();
    // A refresh is started only from idle. In any other phase a load has been started or has
    // ended, and a second one would be redundant.
    if (archive.phase() == ArchivePhase::idle)
        spawn(archive.refresh(), "archive refresh");
    return OpenResult::showing([home = QPointer(&context.home)] {
        if (!home || home->pane() != HomePane::archive)
            return false;
        // Failure ends the wait too, since the screen then has its final state to show.
        const ArchivePhase phase = home->archive().phase();
        return phase == ArchivePhase::ready || phase == ArchivePhase::failed;
    });
}

OpenResult openNewChat(OpenTargetContext &context)
{
    context.home.newChat();
    return OpenResult::showing([home = QPointer(&context.home)] {
        // Nothing is loaded for this place, so the pane alone decides.
        return home && home->pane() == HomePane::newChat;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(chatTarget, {
    .name = QStringLiteral("chat"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the chat of the list with this title, opened"),
    .open = quillora::openChat,
})

QUILLORA_OPEN_TARGET(infoTarget, {
    .name = QStringLiteral("info"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the information pane of the chat with this title"),
    .open = quillora::openInfo,
})

QUILLORA_OPEN_TARGET(archiveTarget, {
    .name = QStringLiteral("archive"),
    .argument = {},
    .description = QStringLiteral("the archived chats"),
    .open = quillora::openArchive,
})

QUILLORA_OPEN_TARGET(newChatTarget, {
    .name = QStringLiteral("new-chat"),
    .argument = {},
    .description = QStringLiteral("the new-chat screen"),
    .open = quillora::openNewChat,
})
