// What the root hands each home screen: its long-lived services and session values, the
// window's overlays and page stack, and the slots of features that have not come yet.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "features/home/presentation/home_services.h"

namespace quillora {

HomeServices QuilloraApp::homeServices(Overlays &overlays, PageStack &pages)
{
    HomeServices services{
        .clock = clock(),
        .auth = auth(),
        .realtime = realtime(),
        .chats = chats(),
        .chatsApi = chatsApi(),
        .messages = messages(),
        .directory = directory(),
        .typing = typing(),
        .overlays = overlays,
        .pages = pages,
        .sessionToken = [this] { return sessionToken(); },
        .activeWorkspaceId = [this] { return activeWorkspaceId(); },
        .cacheScope = [this] { return cacheScope(); },
        .reactions = &reactions(),
        .sounds = &sounds(),
        .gazebos = &gazebos(),
        // No call controller exists yet; without one the home's call reactions stay
        // inert.
        .call = nullptr,
        // This platform has no push service: no push inbox.
        .pushInbox = nullptr,
        .chatInvites = &chatInviteInbox(),
        // Empty until the upload tray, the mention draft and the forward dialog exist.
        .uploadTray = {},
        .mentionDraft = {},
        .forwardDialog = {},
    };
    return services;
}

} // namespace quillora
