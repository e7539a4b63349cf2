// The chat management screens' places for `--open`: the attachments page of a chat by its
// title ("attachments:<title>", pushed by the chat's information pane as its "Вложения" row
// does) and a seeded group invite link offered as if opened and joined
// ("chat-invite:<choose-home|invalid|failed>").

#include "app/open/open_target.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/group_info_pane_view_model.h"
#include "features/home/presentation/home_view_model.h"
#include "features/home/presentation/info_panes.h"

#include <QPointer>

namespace quillora {

namespace {

OpenResult openAttachments(OpenTargetContext &context)
{
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    if (!context.root || !context.overlays || !context.pages)
        return OpenResult::failed(QStringLiteral("the attachments page needs a window"));
    if (row->kind == ChatKind::direct)
        return OpenResult::failed(QStringLiteral("a direct chat has no attachments page"));
    // The group's information pane pushes the page over its own catalogue, as its row does.
    auto *pane = qobject_cast<GroupInfoPaneViewModel *>(newInfoPane(
        context.root->infoPaneServices(*context.overlays, *context.pages), context.home, *row,
        &context.home));
    if (!pane)
        return OpenResult::failed(QStringLiteral("the chat has no information pane"));
    pane->openAttachmentsNow();
    return OpenResult::showing([pane = QPointer(pane)] {
        if (!pane || !pane->attachmentsPage())
            return false;
        const CatalogueTab &media = pane->attachmentsPage()->tab(ChatAttachmentCategory::media);
        return media.asked && !media.loading;
    });
}

OpenResult openChatInvite(OpenTargetContext &context)
{
    static const QHash<QString, std::pair<QString, ChatInvitePhase>> links = {
        {QStringLiteral("choose-home"),
         {QStringLiteral("demo-chat-invite-choose-home"), ChatInvitePhase::chooseHome}},
        {QStringLiteral("invalid"),
         {QStringLiteral("demo-chat-invite-invalid"), ChatInvitePhase::invalid}},
        {QStringLiteral("failed"),
         {QStringLiteral("demo-chat-invite-failed"), ChatInvitePhase::failed}},
    };
    const auto link = links.constFind(context.argument);
    if (link == links.cend())
        return OpenResult::failed(QStringLiteral("chat-invite takes choose-home, invalid or failed"));
    if (!context.root)
        return OpenResult::failed(QStringLiteral("the chat invite needs the application"));
    QPointer<ChatInviteInbox> inbox(&context.root->chatInviteInbox());
    const QString token = link->first;
    // The link as if opened, then the person's "Вступить" on its card.
    spawn([](QPointer<ChatInviteInbox> inbox, QString token) -> QCoro::Task<> {
        if (!inbox)
            co_return;
        co_await inbox->offer(token);
        if (inbox && inbox->phase() == ChatInvitePhase::ready)
            co_await inbox->join();
    }(inbox, token), "demo chat invite");
    return OpenResult::showing([inbox, phase = link->second] {
        return inbox && inbox->isShown() && inbox->phase() == phase;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(attachmentsTarget, {
    .name = QStringLiteral("attachments"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the attachments page of the chat with this title"),
    .open = quillora::openAttachments,
})

QUILLORA_OPEN_TARGET(chatInviteTarget, {
    .name = QStringLiteral("chat-invite"),
    .argument = QStringLiteral("choose-home|invalid|failed"),
    .description = QStringLiteral("a seeded group invite link, opened and joined"),
    .open = quillora::openChatInvite,
})
