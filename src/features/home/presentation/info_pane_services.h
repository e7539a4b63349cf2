#pragma once
// What the information panes of the home (group and direct) are built with: the home's services
// (the root's long-lived stores and clients, the window's overlays and page stack) and the
// pieces only these panes use.

#include "features/home/presentation/home_services.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillora {

class BotsApi;

struct InfoPaneServices {
    HomeServices home;
    // A bots client of the pane's own, on the configured server (never another origin), with a
    // closable HTTP client of its own. Unset: the pane lists no bots.
    std::function<std::shared_ptr<BotsApi>()> newBotsClient;
    // The group photo's uploader; none until avatar uploads exist.
    QObject *avatarUploader = nullptr;
};

// The actions a pane hands back to the home that shows it.
struct InfoPaneActions {
    std::function<void()> close;
    // Group pane: the chat ended for the person (closes the pane, no chat selected).
    std::function<void()> chatGone;
    // Direct pane: the chat was archived (true) or deleted (false).
    std::function<void(const QString &chatId, bool archived)> chatHidden;
    std::function<void(const QString &threadId)> openThread;
    std::function<void()> searchThisChat;
    std::function<void(const QString &messageId)> openMessage;
};

} // namespace quillora
