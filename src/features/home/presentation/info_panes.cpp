/*
 * Picks and builds the information pane for a chat row and wires its buttons back to the home.
 * newInfoPane builds the actions first, moves them with the services into the pane it constructs,
 * and shows that pane before returning it. The actions hold the home weakly, so one that fires
 * after the home is gone does nothing.
 */
#include "features/home/presentation/info_panes.h"

#include "core/async/spawn.h"
#include "features/home/presentation/direct_info_pane_view_model.h"
#include "features/home/presentation/group_info_pane_view_model.h"
#include "features/home/presentation/home_view_model.h"

#include <QPointer>

namespace quillora {

InfoPaneActions infoPaneActions(HomeViewModel &home, const QString &chatId)
{
    QPointer<HomeViewModel> target(&home);
    return InfoPaneActions{
        // A compact page slides away; the wide layout's pane simply closes.
        .close = [target] {
            if (!target)
                return;
            if (target->compact())
                target->animateCompactBack();
            else
                target->closePane();
        },
        .chatGone = [target] { if (target) target->chatGone(); },
        .chatHidden = [target](const QString &id, bool archived) {
            if (target)
                target->chatHiddenFromInfo(id, archived);
        },
        .openThread = [target](const QString &threadId) {
            // The action returns nothing, so the coroutine is started detached through spawn
            // instead of being awaited.
            if (target)
                spawn(target->openThread(threadId), "open thread from information");
        },
        .searchThisChat = [target] { if (target) target->searchThisChat(); },
        .openMessage = [target, chatId](const QString &messageId) {
            // The closure has its own copy of the chat id, because the reference given to
            // infoPaneActions may end before the action fires.
            if (target)
                target->openMessage(chatId, messageId);
        },
    };
}

QObject *newInfoPane(InfoPaneServices services, HomeViewModel &home, const ChatListItem &chat,
                     QObject *owner)
{
    InfoPaneActions actions = infoPaneActions(home, chat.id);
    if (chat.kind == ChatKind::direct) {
        auto *pane = new DirectInfoPaneViewModel(std::move(services), chat, std::move(actions), owner);
        pane->show();
        return pane;
    }
    // Every kind except direct ends up here, so a newly added kind gets the group pane unless it
    // is given a branch above.
    auto *pane = new GroupInfoPaneViewModel(std::move(services), chat, std::move(actions), owner);
    pane->show();
    return pane;
}

} // namespace quillora
