// The people screens' places for `--open`: the own profile as a page over the home ("profile"),
// and the information of a direct chat by its title ("direct-info:<title>"), opened as the
// conversation header's "Информация о контакте" opens it.

#include "app/open/open_target.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/users/data/profile_store.h"
#include "features/users/presentation/profile_screen_model.h"
#include "ui/kit/page_stack.h"

#include <QPointer>

namespace quillora {

namespace {

OpenResult openProfile(OpenTargetContext &context)
{
    if (!context.pages || !context.root)
        return OpenResult::failed(QStringLiteral("no page stack to open the profile on"));
    PageStack *pages = context.pages;
    ProfileStore *profile = &context.root->profile();
    spawn(pages->push(PageRequest{profileScreenSource(), {}, kProfilePageKey}),
          "open the profile page");
    // The picture waits for the profile's first read to end.
    return OpenResult::showing([pages, store = QPointer(profile)] {
        return store && pages->depth() > 0
               && (store->phase() == ProfilePhase::ready || store->phase() == ProfilePhase::failed);
    });
}

OpenResult openDirectInfo(OpenTargetContext &context)
{
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    if (row->kind != ChatKind::direct)
        return OpenResult::failed(QStringLiteral("\"%1\" is not a direct chat").arg(row->title));
    context.home.selectChat(row->id);
    context.home.openChatInfo(*row);
    return OpenResult::showing([home = QPointer(&context.home), id = row->id] {
        return home && home->selectedChatId() == id && home->pane() == HomePane::directInfo;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(profileTarget, {
    .name = QStringLiteral("profile"),
    .argument = {},
    .description = QStringLiteral("the own profile screen, as a page over the home"),
    .open = quillora::openProfile,
})

QUILLORA_OPEN_TARGET(directInfoTarget, {
    .name = QStringLiteral("direct-info"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the information screen of the direct chat with this title"),
    .open = quillora::openDirectInfo,
})
