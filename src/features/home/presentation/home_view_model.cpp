/*
 * Connects the home's state to the chat list, the call and the two inboxes, and takes those
 * connections down again. The constructor only queues attach, which connects the signals and then
 * looks once at what was already waiting in the inboxes. From then on a chat-list signal updates
 * the selection, the known direct chats or the per-chat objects. Changes made here to shown state
 * pass through rebuild, whose one signal makes the bound properties read again. The disposed flag
 * is the shared gate: once it is set, the reactions return early and nothing more is announced.
 */
#include "features/home/presentation/home_view_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/gazebos/call/gazebo_call_control.h"
#include "features/home/presentation/open_chat_view_model.h"
#include "features/messages/data/message_search_store.h"
#include "features/push/data/push_inbox.h"
#include "features/push/data/push_link_follower.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/swipe_back_state.h"

namespace quillora {

// m_resources is built from the member m_services, not from the parameter, which has been moved
// from by then. This relies on the header declaring m_services before m_resources, since members
// are initialised in declaration order.
HomeViewModel::HomeViewModel(HomeServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_resources(m_services),
      m_swipeBack(std::make_unique<SwipeBackController>())
{
    // Nothing is read now: the set-up runs once after the first frame, unless the home has
    // gone by then (the call dies with this object).
    QMetaObject::invokeMethod(this, &HomeViewModel::attach, Qt::QueuedConnection);
}

HomeViewModel::~HomeViewModel()
{
    dispose();
}

void HomeViewModel::dispose()
{
    // The page may have disposed the home before the destructor runs, so a second call must do
    // nothing.
    if (m_disposed)
        return;
    // Set before the teardown, so that a reaction or rebuild triggered by one of the steps below
    // already returns early.
    m_disposed = true;
    // Listeners first, in the order they were attached, then the four subscriptions.
    if (m_chatList)
        disconnect(m_chatListListener);
    // A connection that was never made tests false: the call and both inboxes are optional, and
    // attach may not have run at all.
    if (m_callListener)
        disconnect(m_callListener);
    if (m_pushLinkListener)
        disconnect(m_pushLinkListener);
    if (m_invitedChatListener)
        disconnect(m_invitedChatListener);
    // These need no test, because disconnecting an empty connection merely returns false.
    disconnect(m_closedSubscription);
    disconnect(m_revokedSubscription);
    disconnect(m_archiveSubscription);
    disconnect(m_departureSubscription);
    // The two stores are created without a parent, so they have to be ended here. deleteLater puts
    // the deletion off to the event loop, which lets a store function still on the stack finish
    // first.
    if (m_archive) {
        m_archive->dispose();
        m_archive->deleteLater();
    }
    if (m_messageSearch) {
        m_messageSearch->dispose();
        m_messageSearch->deleteLater();
    }
    m_resources.dispose();
}

// --- set-up -------------------------------------------------------------------------------------

void HomeViewModel::attach()
{
    // m_chatList doubles as the mark that set-up has run, so a repeated call cannot connect every
    // signal twice.
    if (m_disposed || m_chatList)
        return;
    // 1-2. The directory (read as it is) and the chat list, listened to from here on.
    ChatListStore &chats = m_services.chats;
    m_chatList = &chats;
    m_chatListListener = connect(&chats, &ChatListStore::changed, this,
                                 &HomeViewModel::onChatsChanged);
    // 3. The chat list's announcements.
    m_closedSubscription = connect(&chats, &ChatListStore::chatClosed, this,
                                   &HomeViewModel::closeChat);
    m_revokedSubscription = connect(&chats, &ChatListStore::accessRevoked, this,
                                    &HomeViewModel::forgetChat);
    m_archiveSubscription = connect(&chats, &ChatListStore::archiveChanged, this,
                                    &HomeViewModel::refreshReadArchive);
    m_departureSubscription = connect(&chats, &ChatListStore::departures, this,
                                      &HomeViewModel::sayWhyItLeft);
    // 4. The call.
    if (m_services.call) {
        m_call = m_services.call;
        m_callListener = connect(m_services.call, &GazeboCallControl::changed, this,
                                 &HomeViewModel::onGazeboCallChanged);
    }
    // 5. The direct chats known now.
    m_knownDirectChatIds = directChatIds(chats.items());
    // 6. The push inbox's pending link.
    if (m_services.pushInbox) {
        m_pushInbox = m_services.pushInbox;
        // The follower keeps these hooks and may call them late. With the home destroyed, self is
        // null: containsChat then answers false and showChat does nothing.
        QPointer self(this);
        PushLinkFollower::Hooks hooks;
        hooks.activeWorkspaceId = m_services.activeWorkspaceId;
        // Captured directly instead of through self, so switching the workspace does not depend on
        // the home; the repository has to outlive the hook.
        AuthRepository *auth = &m_services.auth;
        hooks.preferWorkspace = [auth](QString workspaceId) {
            return auth->preferWorkspace(std::move(workspaceId));
        };
        hooks.containsChat = [self](const QString &chatId) {
            return self && self->m_services.chats.contains(chatId);
        };
        hooks.showChat = [self](const QString &chatId, const std::optional<QString> &messageId) {
            if (self && !self->m_disposed)
                self->showListedChat(chatId, messageId);
        };
        m_pushLinks = std::make_unique<PushLinkFollower>(*m_services.pushInbox, std::move(hooks));
        m_pushLinkListener = connect(m_services.pushInbox, &PushInbox::linkChanged, this,
                                     [this] { spawn(followPushLink(), "push link"); });
        // A link that arrived before the connection above raises no signal now, so it is followed
        // once by hand.
        spawn(followPushLink(), "push link");
    }
    // 7. The invite inbox's accepted chat.
    if (m_services.chatInvites) {
        m_chatInvites = m_services.chatInvites;
        m_invitedChatListener = connect(m_services.chatInvites,
                                        &ChatInviteInbox::acceptedChatIdChanged, this,
                                        &HomeViewModel::followInvitedChat);
        // As with the push link, a chat accepted before the connection was made would otherwise go
        // unnoticed.
        followInvitedChat();
    }
    // 8. The directory, unless it was read before.
    if (m_services.directory.phase() == UserDirectoryPhase::idle)
        spawn(m_services.directory.load(), "directory load");
}

void HomeViewModel::onChatsChanged()
{
    if (m_disposed || !m_chatList)
        return;
    const QSet<QString> direct = directChatIds(m_chatList->items());
    // Only additions count. With a and b known and b and c listed, the difference is c and the
    // directory is refreshed; if only b is listed, the difference is empty. The known set is
    // replaced either way, so a chat that leaves and returns counts as added again.
    const bool added = !(direct - m_knownDirectChatIds).isEmpty();
    m_knownDirectChatIds = direct;
    if (added)
        refreshDirectoryLinks();
    // A link or an invite may concern a chat the list did not hold until this change, so both are
    // tried on each one. The rebuild comes last, so that a selection made directly by these steps
    // is already in place when the change is announced.
    spawn(followPushLink(), "push link");
    followInvitedChat();
    rebuild();
}

void HomeViewModel::refreshDirectoryLinks()
{
    UserDirectoryStore &directory = m_services.directory;
    // A directory search in progress is repeated with its own text. Without one the load is
    // requested whatever the phase, unlike in attach, which loads only from idle.
    if (!directory.query().isEmpty())
        spawn(directory.retrySearch(), "directory search");
    else
        spawn(directory.load(), "directory load");
}

void HomeViewModel::closeChat(const QString &chatId)
{
    if (m_disposed)
        return;
    // The per-chat objects are closed for whichever chat this is; the selection, the pane and the
    // signal are touched only when it was the selected one.
    m_resources.close(chatId);
    if (m_selectedChatId == chatId) {
        m_selectedChatId.reset();
        m_pane = HomePane::conversation;
        rebuild();
    }
}

void HomeViewModel::forgetChat(const QString &chatId)
{
    if (m_disposed)
        return;
    // Selection and pane stay as they are and no change is announced; clearing the selection is
    // left to closeChat.
    m_resources.forget(chatId);
}

void HomeViewModel::rebuild()
{
    if (!m_disposed)
        emit changed();
}

// --- state --------------------------------------------------------------------------------------

ChatListItemPtr HomeViewModel::selectedRow() const
{
    return m_selectedChatId ? rowOf(*m_selectedChatId) : nullptr;
}

ChatListItemPtr HomeViewModel::rowOf(const QString &chatId) const
{
    const ChatListStore &chats = m_services.chats;
    // A listed chat is answered whatever the workspace. A held one counts only while its workspace
    // is active: opened in A, it has no row here after a switch to B, and finds it again on
    // returning to A.
    if (chats.contains(chatId))
        return chats.byId(chatId);
    if (m_heldChat && m_heldChat->chatId == chatId
        && m_heldChat->workspaceId == m_services.activeWorkspaceId())
        return chats.byId(chatId);
    return nullptr;
}

QSet<QString> HomeViewModel::directChatIds(const QList<ChatListItemPtr> &items)
{
    QSet<QString> ids;
    for (const ChatListItemPtr &item : items) {
        if (item->kind == ChatKind::direct)
            ids.insert(item->id);
    }
    return ids;
}

QSet<QString> HomeViewModel::visibleDirectChatIds(const QList<ChatListItemPtr> &items)
{
    QSet<QString> ids;
    for (const ChatListItemPtr &item : items) {
        if (item->kind == ChatKind::direct && item->lastMessage)
            ids.insert(item->id);
    }
    return ids;
}

void HomeViewModel::setSidebarWidth(double width)
{
    // The property is writable from QML, so an unchanged value must not signal, or a binding could
    // feed itself. The width is stored as given, without limits.
    if (m_sidebarWidth == width)
        return;
    m_sidebarWidth = width;
    rebuild();
}

void HomeViewModel::setSettingsSection(std::optional<SettingsSection> section)
{
    if (m_settingsSection == section)
        return;
    m_settingsSection = section;
    rebuild();
}

void HomeViewModel::setThreadsQuery(const QString &query)
{
    if (m_threadsQuery == query)
        return;
    m_threadsQuery = query;
    rebuild();
}

void HomeViewModel::setThreadsByGroup(bool byGroup)
{
    if (m_threadsByGroup == byGroup)
        return;
    m_threadsByGroup = byGroup;
    rebuild();
}

void HomeViewModel::setWindowWidth(double width)
{
    if (m_windowWidth == width)
        return;
    m_windowWidth = width;
    rebuild();
}

bool HomeViewModel::pushWorkspaceSwitching() const
{
    // False until attach has run, and for good when there is no push inbox.
    return m_pushLinks && m_pushLinks->isSwitching();
}

QString HomeViewModel::settingsSectionName() const
{
    return m_settingsSection ? toName(*m_settingsSection) : QString();
}

QString HomeViewModel::openingContactId() const
{
    return m_openingContact ? m_openingContact->id : QString();
}

QString HomeViewModel::openingContactTitle() const
{
    if (!m_openingContact)
        return {};
    // The first text that is not blank wins, trimmed. A display name of two spaces trims to
    // nothing, so the e-mail is taken; if that is missing too, the fixed word below is used.
    for (const auto &text : {m_openingContact->displayName, m_openingContact->email}) {
        const QString trimmed = trimUnicode(text.value_or(QString()));
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringLiteral("Контакт");
}

std::optional<QString> HomeViewModel::ownUserId() const
{
    return m_services.auth.knownUserId();
}

std::optional<QString> HomeViewModel::ownName() const
{
    const SessionContext *context = contextOf(m_services.auth.state());
    if (!context)
        return std::nullopt;
    // Trimming only decides whether a text is blank; the text itself is returned untrimmed, unlike
    // in openingContactTitle.
    for (const auto &text : {context->user.displayName, context->user.email}) {
        if (text && !trimUnicode(*text).isEmpty())
            return text;
    }
    return std::nullopt;
}

ArchivedChatsStore &HomeViewModel::archive()
{
    // Reading creates the store, so a caller that only wants to know whether one exists asks
    // hasArchive instead.
    if (!m_archive)
        m_archive = new ArchivedChatsStore(m_services.chatsApi, m_services.sessionToken);
    return *m_archive;
}

MessageSearchStore &HomeViewModel::messageSearch()
{
    if (!m_messageSearch)
        m_messageSearch = new MessageSearchStore(m_services.messages, m_services.sessionToken,
                                                 m_services.clock);
    return *m_messageSearch;
}

OpenChatViewModel *HomeViewModel::newOpenChat(const QString &chatId, QObject *owner,
                                              bool background)
{
    // Callers have to expect null here, since a page can still ask while the home is going away.
    if (m_disposed)
        return nullptr;
    // The parent gives the page that shows the pane the ownership; QML does not collect it.
    return new OpenChatViewModel(*this, chatId, background, owner);
}

} // namespace quillora

#include "moc_home_view_model.cpp"
