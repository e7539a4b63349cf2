// What the root hands each home screen: its long-lived services and session values, the
// window's overlays and page stack, and the slots of features that have not come yet.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "app/root/upload_tray_factory.h"
#include "core/net/qt_http_client.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "features/auth/data/auth_repository.h"
#include "features/bots/data/own_client_bots_api.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/conversation/presentation/actions/forward_dialog_model.h"
#include "features/chats/data/chat_list_store.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/home/presentation/home_services.h"
#include "features/home/presentation/info_pane_services.h"

namespace quillora {

namespace {

// The home owns the tray: ending it disposes it (its running uploads stop, its files are let
// go), then the home deletes it.
ChatPart trayPart(std::unique_ptr<AttachmentUploadStore> tray)
{
    if (!tray)
        return {};
    AttachmentUploadStore *store = tray.release();
    return ChatPart{store, [store] { store->dispose(); }};
}

} // namespace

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
        .call = &call(),
        .gifs = &gifScope(),
        // This platform has no push service: no push inbox.
        .pushInbox = nullptr,
        .chatInvites = &chatInviteInbox(),
        .lifecycle = &m_env.lifecycle,
        .links = m_env.links,
        // Each opened chat's upload tray, with the attached account's durable queue when one is
        // attached at that moment (none: the tray uploads by itself).
        .uploadTray =
            [this](const ChatListItem &chat) {
                return trayPart(UploadTrayFactory(*this, attachmentIntake()).create(chat.id));
            },
        // Each opened chat's mention draft over its composer text; it stops following the text
        // before the text goes.
        .mentionDraft =
            [](const QString &, TextEditingModel &text) {
                auto *draft = new MentionDraft(text);
                return ChatPart{draft, [draft] { draft->dispose(); }};
            },
        // The forward dialog over the chat list's rows, in the list's order.
        .forwardDialog =
            [this, &overlays](ForwardStore &store) -> QCoro::Task<bool> {
                return showForwardDialog(overlays, store, chats().items());
            },
    };
    return services;
}

InfoPaneServices QuilloraApp::infoPaneServices(Overlays &overlays, PageStack &pages)
{
    InfoPaneServices services{
        .home = homeServices(overlays, pages),
        // On the configured server, as every other client: the token and bot keys never go to
        // another origin.
        .newBotsClient = [this]() -> std::shared_ptr<BotsApi> {
            auto inner = m_env.newHttpClient ? m_env.newHttpClient()
                                             : std::make_unique<QtHttpClient>();
            AuthRepository *repository = &auth();
            return std::make_shared<OwnClientBotsApi>(
                std::move(inner), m_env.serverBaseUrl, [this] { return requestWorkspaceId(); },
                m_env.clock, [this] { return sessionToken(); },
                [repository]() -> QCoro::Task<> { return repository->revalidate(); });
        },
        // No avatar uploads yet.
        .avatarUploader = nullptr,
    };
    return services;
}

} // namespace quillora
