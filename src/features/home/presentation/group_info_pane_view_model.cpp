/*
 * Builds and ends the stores behind the information pane of a group chat. show() first follows the
 * signed-in workspace to load its bots, then makes the group and attachment stores and starts the
 * group's load. Either store, or the one made for the full attachments screen, reports lost access
 * to onAccessLost(), which acts once and tells the home. dispose() ends the pane's own stores and
 * makes bot answers under way stale, while openAttachments() ends the screen's store after its
 * push has finished.
 */
#include "features/home/presentation/group_info_pane_view_model.h"

#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/bots/data/bots_api.h"
#include "features/bots/data/bots_api_exception.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/group_store.h"
#include "features/chats/data/group_threads_store.h"
#include "features/workspace/data/invite_listing.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

namespace quillora {

namespace {

// The chat attachments screen over the pane: it takes the pane's `attachmentsPage` store and
// goes to a message through `openAttachmentMessage`.
PageRequest attachmentsScreenRequest(QObject *pane)
{
    PageRequest request;
    request.source = QUrl(
        QStringLiteral("qrc:/Quillora/features/chats/presentation/ChatAttachmentsScreen.qml"));
    request.properties.insert(QStringLiteral("pane"), QVariant::fromValue(pane));
    request.key = GroupInfoPaneViewModel::kAttachmentsPageKey;
    return request;
}

// Takes the dispose step as a callable because QObject has no such method, which lets one helper
// serve both store types.
void endStore(QObject *store, const std::function<void()> &dispose)
{
    if (!store)
        return;
    dispose();
    // Deferred because a store's own access callback can lead to the pane's disposal; deleting at
    // once would destroy the store under its running code.
    store->deleteLater();
}

} // namespace

GroupInfoPaneViewModel::GroupInfoPaneViewModel(InfoPaneServices services, ChatListItem row,
                                               InfoPaneActions actions, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_row(std::move(row)),
      m_actions(std::move(actions))
{
}

GroupInfoPaneViewModel::~GroupInfoPaneViewModel()
{
    dispose();
}

void GroupInfoPaneViewModel::show()
{
    if (m_disposed || m_shown)
        return;
    m_shown = true;
    m_authConnection = connect(&m_services.home.auth, &AuthRepository::changed, this,
                               &GroupInfoPaneViewModel::followWorkspace);
    followWorkspace();
    if (m_group)
        return;

    HomeServices &home = m_services.home;
    QPointer self(this);
    AuthRepository *auth = &home.auth;
    const auto revalidate = [auth]() -> QCoro::Task<> { return auth->revalidate(); };
    // The group store is a child of the pane, yet dispose() still ends it explicitly. The access
    // callback holds a QPointer, so a call after the pane has gone does nothing. An unknown user
    // is passed as an empty id.
    m_group = new GroupStore(
        home.chatsApi, m_row.id, auth->knownUserId().value_or(QString()),
        [self] {
            if (self)
                self->onAccessLost();
        },
        revalidate, home.realtime, home.sessionToken, {}, this);
    m_attachments = newAttachmentStore();
    connect(m_group, &GroupStore::changed, this, &GroupInfoPaneViewModel::changed);
    connect(&home.chats, &ChatListStore::changed, this, &GroupInfoPaneViewModel::changed);
    emit changed();
    spawn(m_group->load(), "group pane load");
}

void GroupInfoPaneViewModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_authConnection);
    // A bots request still under way now holds an outdated generation, so its answer is dropped.
    ++m_botsGeneration;
    if (GroupStore *group = m_group)
        endStore(group, [group] { group->dispose(); });
    if (ChatAttachmentStore *attachments = m_attachments)
        endStore(attachments, [attachments] { attachments->dispose(); });
    // The attachments screen's catalogue belongs to that screen while it is open: it is ended
    // when the screen closes.
    if (m_botsClient)
        m_botsClient->close();
    // Only the pane's reference goes: a loadBots() still waiting holds its own, so the closed
    // client lives until that call ends.
    m_botsClient.reset();
    m_bots.clear();
}

QString GroupInfoPaneViewModel::title() const
{
    // The list's row is the current one; the row given at construction stands in when the list
    // does not hold the chat.
    const ChatListItemPtr row = m_services.home.chats.byId(m_row.id);
    return row ? row->title : m_row.title;
}

bool GroupInfoPaneViewModel::muted() const
{
    // There is no fallback to m_row here, so for an unlisted chat toggleMute() asks for mute,
    // whatever the opening row said.
    const ChatListItemPtr row = m_services.home.chats.byId(m_row.id);
    return row && row->muted;
}

QStringList GroupInfoPaneViewModel::botNames() const
{
    QStringList names;
    for (const BotRecord &bot : m_bots)
        names << bot.name;
    return names;
}

// None unless authenticated. A session context decides alone: if its workspace id is empty the
// result is none, and the stored account is not tried. The stored account counts only while there
// is no context.
std::optional<QString> GroupInfoPaneViewModel::currentWorkspaceId() const
{
    const AuthRepository &auth = m_services.home.auth;
    if (auth.status() != AuthStatus::Authenticated)
        return std::nullopt;
    if (const SessionContext *context = contextOf(auth.state()))
        return context->workspace.id.isEmpty() ? std::nullopt : std::optional(context->workspace.id);
    const auto &stored = auth.storedAccount();
    return stored ? std::optional(stored->workspaceId) : std::nullopt;
}

void GroupInfoPaneViewModel::followWorkspace()
{
    if (m_disposed)
        return;
    if (!m_botsClient && m_services.newBotsClient)
        m_botsClient = m_services.newBotsClient();
    const std::optional<QString> workspaceId = currentWorkspaceId();
    // An auth change that leaves the workspace alone keeps the bots and starts no request. On the
    // first call m_workspaceId is empty, so a signed-out start also returns here.
    if (workspaceId == m_workspaceId)
        return;
    // The new id, the emptied list and the new generation are all in place before changed(), so
    // listeners do not see the old workspace's bots under the new id.
    m_workspaceId = workspaceId;
    m_bots.clear();
    const quint64 generation = ++m_botsGeneration;
    emit changed();
    const std::optional<QString> token = currentAccessToken(m_services.home.sessionToken);
    if (workspaceId && token && m_botsClient)
        spawn(loadBots(m_botsClient, *token, generation), "group pane bots");
}

QCoro::Task<> GroupInfoPaneViewModel::loadBots(std::shared_ptr<BotsApi> api, QString token,
                                               quint64 generation)
{
    // `api` keeps the client alive until its answer is in, even when the pane has gone.
    QPointer self(this);
    std::vector<BotRecord> bots;
    try {
        bots = co_await api->list(token);
    } catch (const BotsApiException &) {
        co_return; // no bots to offer; nothing to say
    }
    // Example: a load started as generation 1 answers after a workspace switch made it 2. The last
    // test fails it, so the old list does not overwrite the new workspace's bots.
    if (!self || m_disposed || generation != m_botsGeneration)
        co_return;
    m_bots = std::move(bots);
    emit changed();
}

// No parent is given, so the caller must end the result: dispose() does so for m_attachments and
// openAttachments() for the screen's store.
ChatAttachmentStore *GroupInfoPaneViewModel::newAttachmentStore()
{
    HomeServices &home = m_services.home;
    QPointer self(this);
    AuthRepository *auth = &home.auth;
    return new ChatAttachmentStore(
        m_row.id, home.chatsApi,
        [self] {
            if (self)
                self->onAccessLost();
        },
        [auth]() -> QCoro::Task<> { return auth->revalidate(); }, home.realtime,
        home.sessionToken);
}

void GroupInfoPaneViewModel::onAccessLost()
{
    // Several stores can report the same loss; the first report passes and the rest stop here, so
    // this method calls chatGone at most once.
    if (m_disposed || m_accessLost)
        return;
    m_accessLost = true;
    // Marking a store lost calls back here: the flag above makes those calls do nothing.
    if (m_attachmentsPage)
        m_attachmentsPage->lost();
    if (m_attachments)
        m_attachments->lost();
    emit changed();
    // Comes last, with the pane's own state settled, because the home may take the pane down in
    // response.
    if (m_actions.chatGone)
        m_actions.chatGone();
}

WorkspaceInvitesStore *GroupInfoPaneViewModel::newGuestInvites(QObject *owner)
{
    if (m_disposed)
        return nullptr;
    HomeServices &home = m_services.home;
    AuthRepository *auth = &home.auth;
    auto *store = new WorkspaceInvitesStore(
        home.chatsApi.invitesOf(m_row.id), [auth]() -> QCoro::Task<> { return auth->revalidate(); },
        home.realtime, home.sessionToken, home.clock, owner);
    // The link cache is optional: without a scope function, or with no cache in the scope, the
    // store is returned without one. useCache() is a spawned coroutine, so the caller may hold the
    // store before it has finished.
    if (const auto links = home.cacheScope ? home.cacheScope().inviteLinks : nullptr)
        spawn(store->useCache(links), "guest invite links");
    return store;
}

GroupThreadsStore *GroupInfoPaneViewModel::newThreads(QObject *owner)
{
    // Once the pane has ended the result is null, so callers must check it.
    if (m_disposed)
        return nullptr;
    return new GroupThreadsStore(m_services.home.chatsApi, m_row.id, m_services.home.sessionToken,
                                 owner);
}

QCoro::Task<> GroupInfoPaneViewModel::toggleMute()
{
    if (m_disposed)
        co_return;
    // Fetched before the await, because the pane may be gone afterwards; a failure toast is shown
    // either way.
    Overlays &overlays = m_services.home.overlays;
    const std::optional<QString> failure =
        co_await m_services.home.chats.setMuted(m_row.id, !muted());
    if (failure)
        overlays.showToast(*failure, AppToastTone::Failure);
}

QCoro::Task<> GroupInfoPaneViewModel::leave()
{
    if (m_disposed)
        co_return;
    QPointer self(this);
    Overlays &overlays = m_services.home.overlays;
    const std::optional<QString> failure = co_await m_services.home.chats.leave(m_row.id);
    if (failure) {
        overlays.showToast(*failure, AppToastTone::Failure);
        co_return;
    }
    // The home is told only while the pane lives, since m_actions is one of its members. The test
    // of self must come first: the other two read the pane.
    if (self && !m_disposed && m_actions.chatGone)
        m_actions.chatGone();
}

QCoro::Task<> GroupInfoPaneViewModel::deleteChat()
{
    if (m_disposed)
        co_return;
    QPointer self(this);
    Overlays &overlays = m_services.home.overlays;
    const std::optional<QString> failure = co_await m_services.home.chats.deleteChat(m_row.id);
    if (failure) {
        overlays.showToast(*failure, AppToastTone::Failure);
        co_return;
    }
    if (self && !m_disposed && m_actions.chatGone)
        m_actions.chatGone();
}

QCoro::Task<> GroupInfoPaneViewModel::openAttachments()
{
    // One attachments screen at a time: a second request while the first is open does nothing.
    if (m_disposed || m_attachmentsPage)
        co_return;
    // This pointer lives in the coroutine frame, so the store can be ended below even when the
    // pane was destroyed while the screen was open.
    QPointer<ChatAttachmentStore> store(newAttachmentStore());
    m_attachmentsPage = store;
    emit changed();
    PageStack &pages = m_services.home.pages;
    QPointer self(this);
    try {
        // Suspends until the screen has closed, which makes the lines below its clean-up.
        co_await pages.push(attachmentsScreenRequest(this));
    } catch (const PageStackException &) {
        // not shown: the store goes all the same
    }
    // Cleared and announced before the store is ended, so that whatever is bound to
    // attachmentsPage lets go of it first. A disposed pane clears the pointer but stays silent.
    if (self && m_attachmentsPage == store) {
        m_attachmentsPage = nullptr;
        if (!m_disposed)
            emit changed();
    }
    if (ChatAttachmentStore *ended = store)
        endStore(ended, [ended] { ended->dispose(); });
}

void GroupInfoPaneViewModel::toggleMuteNow()
{
    spawn(toggleMute(), "group pane mute");
}

void GroupInfoPaneViewModel::leaveNow()
{
    spawn(leave(), "group pane leave");
}

void GroupInfoPaneViewModel::deleteNow()
{
    spawn(deleteChat(), "group pane delete");
}

void GroupInfoPaneViewModel::openAttachmentsNow()
{
    spawn(openAttachments(), "group pane attachments");
}

void GroupInfoPaneViewModel::openAttachmentMessage(const QString &messageId)
{
    if (m_disposed)
        return;
    // Popping comes first, so the chat is not opened at the message beneath a screen that still
    // covers it. The pop also lets openAttachments() finish and end its store.
    if (m_attachmentsPage)
        m_services.home.pages.pop();
    openMessage(messageId);
}

void GroupInfoPaneViewModel::close()
{
    if (!m_disposed && m_actions.close)
        m_actions.close();
}

void GroupInfoPaneViewModel::searchThisChat()
{
    if (!m_disposed && m_actions.searchThisChat)
        m_actions.searchThisChat();
}

void GroupInfoPaneViewModel::openMessage(const QString &messageId)
{
    if (!m_disposed && m_actions.openMessage)
        m_actions.openMessage(messageId);
}

void GroupInfoPaneViewModel::openThread(const QString &threadId)
{
    // The action is optional: when the home supplied none, the call does nothing.
    if (!m_disposed && m_actions.openThread)
        m_actions.openThread(threadId);
}

} // namespace quillora

#include "moc_group_info_pane_view_model.cpp"
