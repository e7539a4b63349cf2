#pragma once
// Makes the information pane of a chat for the home that shows it: the group pane for groups,
// channels and threads, the direct pane for direct chats; their actions go back to that home.

#include "features/home/presentation/info_pane_services.h"

class QObject;

namespace quillora {

class HomeViewModel;
struct ChatListItem;

InfoPaneActions infoPaneActions(HomeViewModel &home, const QString &chatId);

// A GroupInfoPaneViewModel or DirectInfoPaneViewModel owned by `owner`, already shown.
QObject *newInfoPane(InfoPaneServices services, HomeViewModel &home, const ChatListItem &chat,
                     QObject *owner);

} // namespace quillora
