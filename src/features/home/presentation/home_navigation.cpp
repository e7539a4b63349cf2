// The home screen's openers: every way it comes to show a chat, a message, a thread, the direct
// chat of a contact or another detail pane, and the two outside requests (a push link, an
// accepted chat invite) that it follows until the chat list holds their chat.

#include "features/home/presentation/home_view_model.h"

#include "core/async/spawn.h"
#include "core/identity/random_client_id.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/chats_api_exception.h"
#include "features/chats/domain/chat_list_page.h"
#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/messages/data/message_context_store.h"
#include "features/push/data/push_inbox.h"
#include "features/push/data/push_link_follower.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/swipe_back_state.h"

namespace quillora {

namespace {

const QString &openChatFailedText()
{
    static const QString text = QStringLiteral("Не удалось открыть чат");
    return text;
}

} // namespace

// Clears the message target and the search request together with the choice, so neither is carried
// over from the chat shown before. The section stays as it is.
void HomeViewModel::selectChat(const QString &chatId)
{
    if (m_disposed)
        return;
    m_pane = HomePane::conversation;
    m_selectedChatId = chatId;
    m_messageToOpen.reset();
    m_searchInChatRequested = false;
    rebuild();
}

// The selected chat is kept, so closePane leads back to it.
void HomeViewModel::openArchive()
{
    if (m_disposed)
        return;
    m_section = RailItem::chats;
    m_pane = HomePane::archive;
    rebuild();
}

// Drops the target that openMessage or showListedChat left, so that it is used once. No rebuild is
// asked for.
void HomeViewModel::messageOpened()
{
    m_messageToOpen.reset();
}

void HomeViewModel::searchRequestTaken()
{
    m_searchInChatRequested = false;
}

// Pages pushed over the home are popped before its state changes. An earlier held chat is
// forgotten here, so a caller that needs one must set it after this call, as showArchivedChat
// does.
void HomeViewModel::showListedChat(const QString &chatId, const std::optional<QString> &messageId,
                                   RailItem section)
{
    if (m_disposed)
        return;
    m_services.pages.popToFirst();
    m_section = section;
    m_pane = HomePane::conversation;
    m_selectedChatId = chatId;
    m_messageToOpen = messageId;
    m_heldChat.reset();
    rebuild();
}

void HomeViewModel::showArchivedChat(const ChatListItem &chat,
                                     const std::optional<QString> &workspaceId, RailItem section)
{
    if (m_disposed)
        return;
    // The row is handed to the list store before the selection changes, because showListedChat
    // rebuilds at once with the new id.
    m_services.chats.holdOpen(chat);
    showListedChat(chat.id, std::nullopt, section);
    // Set only now: showListedChat clears m_heldChat, so a value written before it would be lost.
    // The second rebuild takes it in.
    m_heldChat = HeldChat{chat.id, workspaceId};
    rebuild();
}

void HomeViewModel::showOwnThread(const ChatListItem &thread, RailItem section)
{
    showArchivedChat(thread, m_services.activeWorkspaceId(), section);
}

// Unlike showListedChat, this leaves pushed pages and the held chat alone.
void HomeViewModel::openMessage(const QString &chatId, const QString &messageId)
{
    if (m_disposed)
        return;
    m_section = RailItem::chats;
    m_pane = HomePane::conversation;
    m_selectedChatId = chatId;
    m_messageToOpen = messageId;
    rebuild();
}

// Shows the contact at once with no chat selected, then waits for openContactFlow to get the
// direct chat. The id set makes a second call for the same contact end immediately while the first
// is running; calls for different contacts may overlap.
QCoro::Task<> HomeViewModel::openContact(WorkspaceUser user)
{
    if (m_disposed || m_openingContactIds.contains(user.id))
        co_return;
    m_openingContactIds.insert(user.id);
    m_section = RailItem::chats;
    m_pane = HomePane::conversation;
    m_selectedChatId.reset();
    m_openingContact = user;
    rebuild();

    QPointer self(this);
    // The exception is kept until the id has been released; a contact left in the set could not be
    // opened again.
    std::exception_ptr failure;
    try {
        co_await openContactFlow(user);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, since m_disposed may be read only while the object still
    // exists.
    if (self && !m_disposed) {
        m_openingContactIds.remove(user.id);
        rebuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> HomeViewModel::openContactFlow(WorkspaceUser user)
{
    QPointer self(this);
    ChatListStore &chats = m_services.chats;
    Overlays &overlays = m_services.overlays;
    const ChatListItemPtr row = co_await chats.createDirect(user.id);
    if (!self || m_disposed)
        co_return;
    // No row means no chat to show: the contact placeholder goes away and the toast carries the
    // store's own error text, or the general one when it has none.
    if (!row) {
        m_openingContact.reset();
        rebuild();
        overlays.showToast(chats.createError().value_or(openChatFailedText()),
                           AppToastTone::Failure);
        co_return;
    }
    // Set again, because another section may have been chosen during the wait. The pane is left as
    // it is.
    m_section = RailItem::chats;
    m_selectedChatId = row->id;
    m_openingContact.reset();
    rebuild();
    UserDirectoryStore &directory = m_services.directory;
    // A running search is repeated, otherwise the directory is loaded. Neither is awaited, so
    // openContact does not wait for them.
    if (directory.isSearchActive())
        spawn(directory.retrySearch(), "directory search");
    else
        spawn(directory.load(), "directory load");
}

// An id for which the directory returns no user is ignored.
void HomeViewModel::openUserById(const QString &userId)
{
    if (m_disposed)
        return;
    if (auto user = m_services.directory.user(userId))
        spawn(openContact(std::move(*user)), "open contact");
}

QCoro::Task<> HomeViewModel::openThread(QString threadId)
{
    ChatsApi *api = &m_services.chatsApi;
    // Captures the api pointer and the id by value, so the request does not reach through this
    // object.
    auto request = [api, threadId](QString token) { return api->thread(token, threadId); };
    co_await showThreadFrom(std::move(request));
}

QCoro::Task<> HomeViewModel::startThread(Message message, std::optional<QString> title)
{
    ChatsApi *api = &m_services.chatsApi;
    // Drawn once outside the request, so every run of the same request would carry the same
    // command id.
    const QString commandId = randomClientId();
    auto request = [api, commandId, message, title](QString token) {
        return api->createThread(commandId, message.chatId, message.id, token, title);
    };
    co_await showThreadFrom(std::move(request));
}

// The common path of openThread and startThread, which differ only in the request they pass.
// Without a session token it ends without a toast. Only ChatsApiException becomes a toast; other
// exceptions go on to the awaiting caller.
QCoro::Task<> HomeViewModel::showThreadFrom(
    std::function<QCoro::Task<ChatListItem>(QString token)> request)
{
    if (m_disposed)
        co_return;
    const std::optional<QString> token = m_services.sessionToken();
    if (!token)
        co_return;
    // Kept for comparison after the answer: if the request began in workspace A and B is active
    // when it returns, the thread is dropped without a message.
    const std::optional<QString> workspaceId = m_services.activeWorkspaceId();
    // Taken before the request: the failure is shown even when the home has gone by then.
    Overlays &overlays = m_services.overlays;
    QPointer self(this);
    try {
        const ChatListItem row = co_await request(*token);
        if (!self || m_disposed || m_services.activeWorkspaceId() != workspaceId)
            co_return; // a late answer, or one from the workspace left meanwhile
        showArchivedChat(row, workspaceId);
    } catch (const ChatsApiException &failure) {
        overlays.showToast(failure.message(), AppToastTone::Failure);
    }
}

// A chat the list holds is opened at the message. For any other, the message is shown in a dialog
// and the home's selection stays unchanged.
QCoro::Task<> HomeViewModel::openSearchResult(MessageSearchResult result)
{
    if (m_disposed)
        co_return;
    if (m_services.chats.contains(result.chatId)) {
        openMessage(result.chatId, result.messageId);
        co_return;
    }
    co_await showContextDialog(std::move(result));
}

// Ends only after the dialog has closed. Past that wait only local variables are used, so the
// clean-up does not depend on the home still existing. Both objects are watched by QPointer
// because either may be deleted meanwhile.
QCoro::Task<> HomeViewModel::showContextDialog(MessageSearchResult result)
{
    // The dialog's opener owns the store and ends it once the dialog has closed.
    QPointer<MessageContextStore> store(contextFor(result.chatId, result.messageId));
    m_contextDialogStore = store;
    Overlays &overlays = m_services.overlays;
    // The screen's model owns the store; it names the authors of other people's messages in
    // every chat here, the direct ones included.
    QPointer<MessageContextModel> model(new MessageContextModel(
        m_services.clock, store, m_services.auth.knownUserId().value_or(QString()),
        &m_services.directory, true));
    ModalRequest dialog = messageContextScreenRequest(model, false, true);
    // Run before the store is ended at both exits, since the model was built on that store.
    // deleteLater leaves the deletion to the event loop.
    const auto endModel = [&model] {
        if (model) {
            model->dispose();
            model->deleteLater();
        }
    };
    try {
        co_await overlays.open(std::move(dialog));
    } catch (...) {
        endModel();
        if (store) {
            store->dispose();
            store->deleteLater();
        }
        throw;
    }
    endModel();
    if (store) {
        store->dispose();
        store->deleteLater();
    }
}

// The caller owns the result and must dispose and delete it. The token function itself is passed
// on, not a token read now.
MessageContextStore *HomeViewModel::contextFor(const QString &chatId, const QString &messageId)
{
    return new MessageContextStore(m_services.messages, chatId, m_services.sessionToken,
                                   messageId);
}

// Returns an empty function for a chat that is not a thread or names no parent, so callers must
// test it before calling. The returned function may outlive the home; it then does nothing.
std::function<void()> HomeViewModel::parentOpener(const ChatListItem &chat)
{
    const std::optional<QString> parent = chat.parentChatId();
    if (chat.kind != ChatKind::thread || !parent)
        return {};
    QPointer self(this);
    return [self, parentId = *parent] {
        if (self)
            self->showListedChat(parentId);
    };
}

// Follows the same rules as parentOpener, but the returned function also takes the message to open
// in the parent.
std::function<void(const QString &)> HomeViewModel::inParentOpener(const ChatListItem &chat)
{
    const std::optional<QString> parent = chat.parentChatId();
    if (chat.kind != ChatKind::thread || !parent)
        return {};
    QPointer self(this);
    return [self, parentId = *parent](const QString &messageId) {
        if (self)
            self->showListedChat(parentId, messageId);
    };
}

void HomeViewModel::newChat()
{
    if (m_disposed)
        return;
    // An error left by an earlier attempt is cleared before the pane appears.
    m_services.chats.clearCreateError();
    m_section = RailItem::chats;
    m_pane = HomePane::newChat;
    rebuild();
}

void HomeViewModel::chatCreated(const QString &chatId)
{
    if (m_disposed)
        return;
    m_pane = HomePane::conversation;
    m_selectedChatId = chatId;
    rebuild();
}

void HomeViewModel::closePane()
{
    if (m_disposed)
        return;
    m_pane = HomePane::conversation;
    rebuild();
}

void HomeViewModel::openChatInfo(const ChatListItem &chat)
{
    if (m_disposed)
        return;
    m_swipeBack->open();
    // Any kind other than direct, threads included, gets the group pane.
    m_pane = chat.kind == ChatKind::direct ? HomePane::directInfo : HomePane::groupInfo;
    rebuild();
}

// Leaves a request flag beside the conversation pane; searchRequestTaken clears it, and so does
// selectChat.
void HomeViewModel::searchThisChat()
{
    if (m_disposed)
        return;
    m_pane = HomePane::conversation;
    m_searchInChatRequested = true;
    rebuild();
}

// The archive is refreshed whichever chat is selected, but the selection is cleared only if it is
// still the hidden chat; another one chosen meanwhile stays open.
void HomeViewModel::chatHiddenFromInfo(const QString &chatId, bool archived)
{
    if (m_disposed)
        return;
    if (archived)
        spawn(archive().refresh(), "archive refresh");
    if (m_selectedChatId == chatId) {
        m_pane = HomePane::conversation;
        m_selectedChatId.reset();
        rebuild();
    }
}

void HomeViewModel::chatGone()
{
    if (m_disposed)
        return;
    closePane();
    m_selectedChatId.reset();
    rebuild();
}

QCoro::Task<> HomeViewModel::followPushLink()
{
    if (m_disposed || !m_pushInbox || !m_chatList || !m_pushLinks || m_pushLinks->isSwitching())
        co_return;
    co_await m_pushLinks->follow();
}

// Takes at most one step per call and leaves the rest to later calls. For a member whose chat is
// on none of three list pages, with the first loaded, one call loads the second page, a later one
// the third, and the next turns to the archive.
void HomeViewModel::followInvitedChat()
{
    if (m_disposed || !m_chatInvites || !m_chatList)
        return;
    ChatInviteInbox &inbox = *m_chatInvites;
    const std::optional<QString> accepted = inbox.acceptedChatId();
    if (!accepted) {
        // Forgets the last lookup, so the same chat can be looked up again if it is accepted anew.
        m_archiveLookupChatId.reset();
        return;
    }
    ChatListStore &chats = *m_chatList;
    if (chats.contains(*accepted)) {
        showListedChat(*accepted);
        inbox.chatOpened(*accepted);
        return;
    }
    // A new member's chat arrives with the reload the root starts after the acceptance.
    if (!inbox.alreadyMember())
        return;
    // In any other phase the call just waits, and hasMore() is not yet taken as an answer.
    if (chats.phase() != ChatListPhase::syncing && chats.phase() != ChatListPhase::live)
        return;
    if (!chats.hasMore())
        spawn(openInvitedFromArchive(m_chatInvites, *accepted), "invited chat lookup");
    else if (!chats.loadingMore())
        spawn(chats.loadMore(), "chat list page");
}

QCoro::Task<> HomeViewModel::openInvitedFromArchive(QPointer<ChatInviteInbox> inbox,
                                                    QString chatId)
{
    if (m_archiveLookupChatId == chatId)
        co_return; // one lookup per accepted chat
    // Set before the first wait, so a second lookup started while pages are loading stops at the
    // check above.
    m_archiveLookupChatId = chatId;
    const std::optional<QString> workspaceId = m_services.activeWorkspaceId();
    const std::optional<QString> token = m_services.sessionToken();
    if (!token)
        co_return;

    QPointer self(this);
    ChatsApi &api = m_services.chatsApi;
    std::optional<ChatListItem> found;
    std::optional<QString> cursor;
    try {
        // Ends when the chat is found, when a page names no next cursor, or after
        // kArchiveLookupPages pages, which bounds the requests for a long archive.
        for (int page = 0; page < kArchiveLookupPages && !found; ++page) {
            const ChatListPage archived = co_await api.list(*token, true, cursor);
            if (!self || m_disposed)
                co_return;
            for (const ChatListItem &row : archived.items) {
                if (row.id == chatId) {
                    found = row;
                    break;
                }
            }
            if (!archived.nextCursor)
                break;
            cursor = archived.nextCursor;
        }
    } catch (const ChatsApiException &) {
        co_return; // given up silently; the inbox lets the offer expire
    }
    // The accepted chat may have changed while pages were loading; then nothing is opened or
    // reported for the old one.
    if (!self || m_disposed || !inbox || inbox->acceptedChatId() != chatId)
        co_return;
    if (found)
        showArchivedChat(*found, workspaceId);
    // Also when it is not in the archive either: the invite is given up.
    inbox->chatOpened(chatId);
}

} // namespace quillora
