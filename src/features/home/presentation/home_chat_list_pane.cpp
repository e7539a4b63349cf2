// HomeViewModel: what the chat list pane of the chats section and of the threads section is
// given. The pane performs nothing itself: every action runs here, on the home's stores.

#include "features/home/presentation/home_view_model.h"

#include "core/async/spawn.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/presentation/chat_list_pane_model.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/messages/data/message_search_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/domain/contact_order.h"
#include "features/users/presentation/user_profile_card.h"

namespace quillora {

namespace {

// Runs a chat action on the row the pane acted on.
std::function<void(const ChatListItem &)> rowAction(
    QPointer<HomeViewModel> self, QCoro::Task<> (HomeViewModel::*action)(ChatListItem),
    const char *what)
{
    // The pane may call this after the home is gone, so the guard is tested at call time, not when
    // the callback is made. The action takes its chat by value, so the coroutine keeps its own
    // copy once the caller's reference ends.
    return [self, action, what](const ChatListItem &chat) {
        if (self && !self->isDisposed())
            spawn(((*self).*action)(chat), what);
    };
}

} // namespace

// Fills one snapshot for the pane. Plain fields hold what the stores say now, while the callbacks
// look things up when they are called. The plain fields therefore go stale with the next store
// change, which is why newChatListPane watches those stores. The fields shared by both sections
// come first, then the threads section returns early, and the rest is for the chats section.
ChatListPaneInputs HomeViewModel::chatListPaneInputs(RailItem section,
                                                     const std::optional<QString> &selectedChatId,
                                                     std::optional<double> width)
{
    const bool threads = section == RailItem::threads;
    QPointer<HomeViewModel> self(this);
    // The callbacks below capture the chat and directory stores as raw pointers, so these stores
    // have to outlive the inputs handed out. Only the home and the gazebo store are held by
    // guarded pointers.
    ChatListStore *chats = &m_services.chats;
    UserDirectoryStore *directory = &m_services.directory;

    ChatListPaneInputs in;
    in.selectedChatId = selectedChatId;
    in.width = width;
    in.threads = chats->threads();
    in.parentTitleOf = [chats](const QString &chatId) { return chats->parentTitleOf(chatId); };
    in.rowById = [chats](const QString &chatId) { return chats->byId(chatId); };
    // Remembers which section the thread was opened from, so showOwnThread gets that one. A
    // section other than threads counts as chats.
    const RailItem threadSection = threads ? RailItem::threads : RailItem::chats;
    in.openThread = [self, threadSection](const ChatListItem &thread) {
        if (self && !self->isDisposed())
            self->showOwnThread(thread, threadSection);
    };
    // An id the directory does not hold gives no name at all, so the pane can tell that apart from
    // an empty title.
    in.userName = [directory](const QString &userId) -> std::optional<QString> {
        if (const std::optional<WorkspaceUser> user = directory->user(userId))
            return user->title();
        return std::nullopt;
    };

    // A field assigned only after this block keeps its default in the threads section: contacts,
    // message search, the archive entry and the row actions are not supplied there.
    if (threads) {
        in.title = railLabel(RailItem::threads);
        in.emptyText = QStringLiteral("Веток пока нет");
        in.hint = threadHint();
        in.query = m_threadsQuery;
        in.searchTyped = [self](const QString &text) {
            if (self)
                self->setThreadsQuery(text);
        };
        in.threadsByGroup = m_threadsByGroup;
        in.setThreadsByGroup = [self](bool byGroup) {
            if (self)
                self->setThreadsByGroup(byGroup);
        };
        in.key = QStringLiteral("threads-section");
        return in;
    }

    in.title = railLabel(RailItem::chats);
    in.newChat = [self] {
        if (self)
            self->newChat();
    };
    in.chats = chats->items();
    std::vector<WorkspaceUser> users = directory->users();
    // Reads in.chats, so the chat rows have to be assigned first. With no rows yet, no direct chat
    // would be seen and colleagues who already have one would be listed as contacts too.
    in.contacts = contactsWithoutDirectChat(ownUserId(), users, visibleDirectChatIds(in.chats));
    // The map is keyed by chat id, not by user id. A row for which the directory knows no
    // colleague simply gets no entry.
    for (const ChatListItemPtr &item : in.chats) {
        if (const std::optional<WorkspaceUser> colleague =
                directory->colleagueForDirectChat(item->id))
            in.colleagues.insert(item->id, *colleague);
    }
    in.openingContactIds = m_openingContactIds;
    in.openChat = [self](const QString &chatId) {
        if (self)
            self->selectChat(chatId);
    };

    in.loadMoreChats = [chats] { spawn(chats->loadMore(), "chat list page"); };
    in.chatsLoading = chats->phase() == ChatListPhase::loading;
    in.moreChats = chats->hasMore();
    in.loadMoreContacts = [directory] { spawn(directory->loadMore(), "directory page"); };
    in.contactsLoading = directory->phase() == UserDirectoryPhase::loading;
    in.moreContacts = directory->hasMore();

    in.directoryError = directory->error();
    in.query = directory->query();
    in.searchingContacts = directory->searching();
    in.contactSearchError = directory->searchError();
    in.searchTyped = [self](const QString &text) {
        if (self)
            self->setCombinedQuery(text);
    };
    // The query is read when the retry is pressed, not when the snapshot was made: with text in it
    // the search is repeated, with an empty one the plain directory is loaded.
    in.retryContacts = [directory] {
        if (!directory->query().isEmpty())
            spawn(directory->retrySearch(), "directory search");
        else
            spawn(directory->load(), "directory load");
    };
    in.openContact = [self](const WorkspaceUser &user) {
        if (self && !self->isDisposed())
            spawn(self->openContact(user), "open contact");
    };
    in.showProfile = [self](const WorkspaceUser &user) {
        if (!self || self->isDisposed())
            return;
        HomeServices &s = self->m_services;
        // The card can stay open long after the press that showed it, so the home is tested again
        // when this action runs.
        auto message = [self, user] {
            if (self && !self->isDisposed())
                spawn(self->openContact(user), "open contact");
        };
        spawn(UserProfileCard::show(s.overlays, s.directory, s.clock, user.id, user,
                                    std::move(message)),
              "profile card");
    };

    in.pin = rowAction(self, &HomeViewModel::setPinned, "pin");
    // Written out because rowAction takes only actions with a single chat argument. The extra time
    // travels along so that setMuted can work out which label the person saw.
    in.mute = [self](const ChatListItem &chat, Instant labelShownAt) {
        if (self && !self->isDisposed())
            spawn(self->setMuted(chat, labelShownAt), "mute");
    };
    in.archive = rowAction(self, &HomeViewModel::archiveChat, "archive");
    in.leave = rowAction(self, &HomeViewModel::leaveChat, "leave");
    in.remove = rowAction(self, &HomeViewModel::deleteChat, "delete");
    in.messageDropped = [self](const ChatListItem &target, const DraggedMessage &message) {
        if (self && !self->isDisposed())
            spawn(self->forwardDropped(target, message), "forward dropped");
    };
    in.openArchive = [self] {
        if (self)
            self->openArchive();
    };
    in.archivedLabel = archivedLabel();

    MessageSearchStore &search = messageSearch();
    MessageSearchStore *searchStore = &search;
    in.messageResults = search.results();
    // True for a first search as well as for a further page of results, so the pane has one flag
    // for both.
    in.searchingMessages = search.phase() == MessageSearchPhase::Searching || search.loadingMore();
    in.messageSearchError = search.error();
    in.moreResults = search.hasMore();
    in.loadMoreResults = [searchStore] { spawn(searchStore->loadMore(), "search page"); };
    in.retrySearch = [searchStore] { spawn(searchStore->retry(), "search retry"); };
    in.openResult = [self](const MessageSearchResult &result) {
        if (self && !self->isDisposed())
            spawn(self->openSearchResult(result), "open search result");
    };
    // A result can belong to a chat that the list does not contain. Membership is asked first, and
    // such a chat gets the general word instead of a title.
    in.resultChatTitle = [chats](const QString &chatId) {
        const ChatListItemPtr row = chats->contains(chatId) ? chats->byId(chatId) : nullptr;
        return row ? row->title : QStringLiteral("Чат");
    };

    in.ownUserId = ownUserId();
    in.outgoingStatus = [self](const ChatListItem &chat) -> std::optional<ChatListOutgoingStatus> {
        return self ? self->outgoingStatusOf(chat) : std::nullopt;
    };
    // Without a gazebo store the callback is not assigned, so whoever uses it has to allow for
    // that. With one, a store destroyed later yields an empty list.
    if (GazeboStore *gazebos = m_services.gazebos) {
        QPointer<GazeboStore> store(gazebos);
        in.gazeboActivity = [store](const QString &gazeboId) {
            return store ? store->activityFor(gazeboId) : QList<GazeboActivityHint>{};
        };
    }
    return in;
}

// Makes the model that turns snapshots into a pane. The provider captures only the guarded home
// and the section, so each call reads the current selection, layout and width. A disposed home
// gives no pane, and a provider called after disposal gives empty inputs.
ChatListPaneModel *HomeViewModel::newChatListPane(QObject *owner, bool threadsSection)
{
    if (m_disposed)
        return nullptr;
    QPointer<HomeViewModel> self(this);
    const RailItem section = threadsSection ? RailItem::threads : RailItem::chats;
    auto provider = [self, section]() -> ChatListPaneInputs {
        if (!self || self->isDisposed())
            return {};
        // Only the wide layout passes a selected chat and a fixed width; in the compact one both
        // are left out.
        const bool wide = !self->compact();
        return self->chatListPaneInputs(
            section, wide ? self->selectedChatId() : std::nullopt,
            wide ? std::optional<double>(self->shownSidebarWidth()) : std::nullopt);
    };
    auto *pane = new ChatListPaneModel(m_services.clock, std::move(provider), owner);
    pane->watch(this, &HomeViewModel::changed);
    pane->watch(&m_services.chats, &ChatListStore::changed);
    pane->watch(&m_services.directory, &UserDirectoryStore::changed);
    pane->watch(m_services.gazebos, &GazeboStore::changed);
    // The threads snapshot uses neither message search nor the archive, so their changes could not
    // alter that pane.
    if (!threadsSection) {
        pane->watch(&messageSearch(), &MessageSearchStore::changed);
        pane->watch(&archive(), &ArchivedChatsStore::changed);
    }
    // Comes after the watches are set, so the caller receives a pane already built from the
    // current inputs.
    pane->rebuild();
    return pane;
}

} // namespace quillora
