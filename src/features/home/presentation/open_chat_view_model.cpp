/*
 * Drives one open chat: it gathers the row, timeline, uploads, draft and rights and hands them to
 * a ConversationViewModel as one fresh ConversationInputs. Store changes enter through
 * dependenciesChanged, which starts the chat once its row is known and then calls notify; notify
 * pushes new inputs into the conversation and emits changed. Coroutine readers fill in the direct
 * colleague, the group rights and the thread root, and call notify when they learned something.
 * Commands from the conversation come back through callbacks and go on to the home, the draft sync
 * or the chats API. After dispose, notify does nothing.
 */
#include "features/home/presentation/open_chat_view_model.h"

#include "core/async/spawn.h"
#include "core/identity/random_client_id.h"
#include "core/util/text_editing_model.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/chats_api_exception.h"
#include "features/chats/data/draft_sync.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/home/presentation/message_forwarding.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"
#include "features/typing/data/typing_store.h"
#include "features/users/data/user_directory_store.h"

#include <QCoreApplication>

namespace quillora {

namespace {

const QString &sessionExpiredText()
{
    static const QString text = QStringLiteral("Сессия истекла");
    return text;
}

// The workspace role alone, compared exactly; rights held in a single group arrive separately
// through readGroupRole.
bool isWorkspaceModerator(const QString &role)
{
    return role == QStringLiteral("owner") || role == QStringLiteral("admin");
}

} // namespace

// The composer and the mention draft come from the home by chat id, so they are not this pane's to
// delete. Following starts before the first dependenciesChanged, so a row that is not in the list
// yet still starts the chat when it arrives.
OpenChatViewModel::OpenChatViewModel(HomeViewModel &home, QString chatId, bool background,
                                     QObject *parent)
    : QObject(parent), m_home(&home), m_services(home.m_services), m_chatId(std::move(chatId)),
      m_background(background)
{
    m_composer = home.draftFor(m_chatId);
    m_mentionDraft = home.mentionDraftFor(m_chatId);
    follow();
    dependenciesChanged();
}

OpenChatViewModel::~OpenChatViewModel()
{
    dispose();
}

void OpenChatViewModel::follow()
{
    HomeServices &s = services();
    const auto changed = [this] { dependenciesChanged(); };
    m_dependencies += connect(&s.chats, &ChatListStore::changed, this, changed);
    m_dependencies += connect(&s.directory, &UserDirectoryStore::changed, this, changed);
    // The sign-in matters here because currentUserId and canModerate are read from its state each
    // time inputs are built.
    m_dependencies += connect(&s.auth, &AuthRepository::changed, this, changed);
    // The home's one-time requests (a message to reveal, the search bar) and its selection.
    m_dependencies += connect(m_home.data(), &HomeViewModel::changed, this,
                              &OpenChatViewModel::notify);
}

// Runs once, whether called early or from the destructor; a second pass would take this pane off
// the draft follower count twice.
void OpenChatViewModel::dispose()
{
    if (m_disposed)
        return;
    // Set before the parts are taken down, so a change they signal meanwhile ends at the top of
    // notify.
    m_disposed = true;
    m_dependencies.clear();
    if (m_conversation)
        m_conversation->dispose();
    if (m_draftSync) {
        m_draftSync->dispose();
        // It finishes the spends of sends it knew of on its own; it goes with the event loop.
        m_draftSync->deleteLater();
        // Gives back the place taken in startOnce. At zero the entry is removed, and the next pane
        // over this chat may restore the server draft again. With the home gone there is no count
        // left to keep.
        if (m_home && --m_home->m_draftFollowers[m_chatId] <= 0)
            m_home->m_draftFollowers.remove(m_chatId);
    }
    // This connection is kept outside m_dependencies, so clearing those does not end it.
    disconnect(m_standingSubscription);
}

void OpenChatViewModel::notify()
{
    if (m_disposed)
        return;
    // Updating the conversation can lead back into notify. The flag stops a nested update, while
    // changed is still emitted for the inner call.
    if (m_conversation && !m_updatingConversation) {
        m_updatingConversation = true;
        m_conversation->update(conversationInputs());
        m_updatingConversation = false;
    }
    emit changed();
}

// On the first showing and on every change of the chat list, the directory or the sign-in.
void OpenChatViewModel::dependenciesChanged()
{
    if (m_disposed || !m_home || m_home->isDisposed())
        return;
    // Until the chat list knows the row there is nothing to start with; each later change tries
    // again.
    if (!m_started) {
        if (const ChatListItemPtr row = chat())
            startOnce(*row);
    }
    notify();
}

void OpenChatViewModel::startOnce(const ChatListItem &row)
{
    // Set first, so a change signalled by one of the steps below does not start the chat a second
    // time.
    m_started = true;
    HomeViewModel &home = *m_home;
    HomeServices &s = services();
    m_timeline = home.timelineFor(row);
    m_uploads = home.uploadsFor(row);
    if (!m_timeline || !m_composer)
        return;

    // A second pane over the same text leaves it alone: the first one's text is newer than
    // the server draft, also when the person just emptied it.
    const bool followed = home.m_draftFollowers.value(m_chatId) > 0;
    // Held weakly by the callbacks below, because the draft sync can outlive dispose for a while
    // and the timeline may be gone by then.
    QPointer<TimelineStore> timeline = m_timeline;
    m_draftSync = new DraftSync(
        *m_composer, m_chatId, s.chats, m_timeline,
        [timeline]() -> std::optional<QString> {
            if (!timeline || !timeline->replyingTo())
                return std::nullopt;
            return timeline->replyingTo()->id;
        },
        [timeline](const QString &messageId) {
            if (timeline)
                timeline->restoreReplyTo(messageId);
        },
        s.clock, followed ? DraftSync::Restore::no : DraftSync::Restore::intoEmptyComposer);
    // Raised after the check above, so a pane does not count itself: the first pane over a chat
    // reads 0 and may restore the draft, a second one reads 1 and may not.
    ++home.m_draftFollowers[m_chatId];

    if (row.kind == ChatKind::direct) {
        // In a direct chat pinning is allowed from the start; elsewhere readGroupRole decides it
        // from the person's standing.
        m_canPin = true;
        spawn(resolveDirectUser(), "direct colleague");
    } else {
        UserDirectoryStore &directory = s.directory;
        // An empty directory that is already loading is left alone, so opening several groups in a
        // row does not ask for it again.
        if (directory.isEmpty() && directory.phase() != UserDirectoryPhase::loading) {
            QPointer self(this);
            QPointer<UserDirectoryStore> later(&directory);
            // The load waits for the next turn of the event loop instead of running inside the
            // start. The call is bound to the application, not to this pane, so it arrives even
            // when the pane has gone; hence the checks of both pointers inside.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, later] {
                    if (self && !self->m_disposed && later)
                        spawn(later->load(), "directory load");
                },
                Qt::QueuedConnection);
        }
        spawn(readGroupRole(), "group role");
        // The rights are read again whenever the timeline reports a changed standing, for example
        // after the person became a group admin.
        m_standingSubscription =
            connect(m_timeline, &TimelineStore::standingChanged, this,
                    [this] { spawn(readGroupRole(), "group role"); });
    }
    spawn(m_timeline->loadPins(), "pins");
    if (row.kind == ChatKind::thread)
        spawn(readThreadRoot(), "thread root");
    // Made after the readers were started. One that has already finished found no conversation to
    // update in notify, but its result is in the fields that conversationInputs reads here.
    m_conversation = new ConversationViewModel(conversationInputs(), this);
    if (!m_background) {
        // Every back of the desktop ends a selection first and keeps the conversation.
        QPointer<ConversationViewModel> conversation = m_conversation;
        // A background pane sets no guard, so it cannot hold up the back of the chat in front.
        // Once the conversation is gone the guard answers true and back goes through.
        home.setBackGuard(this, [conversation] { return !conversation || conversation->allowBack(); });
    }
}

// --- reading ------------------------------------------------------------------------------------

ChatListItemPtr OpenChatViewModel::chat() const
{
    // Looked up anew on each call, so callers see the current row and must expect null when the
    // home is gone or has no such row.
    return m_home ? m_home->rowOf(m_chatId) : nullptr;
}

QString OpenChatViewModel::title() const
{
    const ChatListItemPtr row = chat();
    return row ? row->title : QString();
}

QString OpenChatViewModel::kindName() const
{
    const ChatListItemPtr row = chat();
    return row ? toName(row->kind) : QString();
}

bool OpenChatViewModel::isThread() const
{
    const ChatListItemPtr row = chat();
    return row && row->kind == ChatKind::thread;
}

// The chat whose members and standing apply. A thread takes them from its parent: for thread "t1"
// in group "g1" this is "g1". A thread row without a parent id, like any other chat, answers with
// its own id.
QString OpenChatViewModel::rightsChatId() const
{
    const ChatListItemPtr row = chat();
    if (row && row->kind == ChatKind::thread) {
        if (const auto parent = row->parentChatId())
            return *parent;
    }
    return m_chatId;
}

std::optional<QString> OpenChatViewModel::currentUserId() const
{
    const SessionContext *context = contextOf(services().auth.state());
    // An empty user id counts as not signed in, so callers never compare against an empty string.
    if (!context || context->user.id.isEmpty())
        return std::nullopt;
    return context->user.id;
}

// The directory's answer goes first, so a colleague it learns of later replaces the one
// resolveDirectUser found. That one is the fallback while the directory cannot name anybody.
std::optional<WorkspaceUser> OpenChatViewModel::directColleague() const
{
    const ChatListItemPtr row = chat();
    if (!row || row->kind != ChatKind::direct)
        return std::nullopt;
    if (auto known = services().directory.colleagueForDirectChat(m_chatId))
        return known;
    return m_foundColleague;
}

QString OpenChatViewModel::directColleagueId() const
{
    const auto colleague = directColleague();
    return colleague ? colleague->id : QString();
}

// Either source is enough: an owner or admin of the workspace moderates without being a group
// admin, and a group admin without a workspace role.
bool OpenChatViewModel::canModerate() const
{
    const SessionContext *context = contextOf(services().auth.state());
    if (context && isWorkspaceModerator(context->role))
        return true;
    return m_groupAdmin;
}

bool OpenChatViewModel::hasMemberLookup() const
{
    const ChatListItemPtr row = chat();
    return row && row->kind != ChatKind::direct;
}

// Being a coroutine, it delivers the exception for a direct chat to whoever awaits the task. The
// store and the chat id are put into locals first, so nothing of the pane is read after the wait.
QCoro::Task<ChatMemberPage> OpenChatViewModel::membersPage(std::optional<QString> cursor)
{
    if (!hasMemberLookup())
        throw std::logic_error("a direct chat has no member lookup");
    ChatListStore &chats = services().chats;
    const QString chatId = rightsChatId();
    co_return co_await chats.membersOf(chatId, std::move(cursor));
}

const std::optional<QString> &OpenChatViewModel::messageToReveal() const
{
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::optional<QString> none;
    // The home keeps one request for its selected chat; a pane over another chat must not take it
    // for its own.
    if (!m_home || m_home->selectedChatId() != m_chatId)
        return none;
    return m_home->messageToOpen();
}

bool OpenChatViewModel::searchRequested() const
{
    return m_home && m_home->selectedChatId() == m_chatId && m_home->searchInChatRequested();
}

// An empty function removes the back action: notify rebuilds the inputs, and these leave onBack
// unset when m_back is empty.
void OpenChatViewModel::setBack(std::function<void()> back)
{
    m_back = std::move(back);
    notify();
}

void OpenChatViewModel::useBack(bool shown)
{
    if (!shown) {
        setBack({});
        return;
    }
    // The view only switches the action on or off; the press itself comes out as the backRequested
    // signal.
    QPointer self(this);
    setBack([self] {
        if (self && !self->m_disposed)
            emit self->backRequested();
    });
}

MessageContextStore *OpenChatViewModel::contextFor(const QString &messageId)
{
    return m_home ? m_home->contextFor(m_chatId, messageId) : nullptr;
}

// Builds the whole set anew for each update, so the conversation never gets a mix of old and new
// values. The callbacks capture a QPointer instead of this, because the conversation or a running
// task may call them after the pane was destroyed.
ConversationInputs OpenChatViewModel::conversationInputs()
{
    HomeServices &s = services();
    QPointer self(this);
    ConversationInputs in;
    in.chat = chat();
    in.timeline = m_timeline;
    in.uploads = m_uploads;
    in.draft = m_composer;
    in.typing = &s.typing;
    in.directory = &s.directory;
    in.colleague = directColleague();
    in.mentions = m_mentionDraft;
    in.threadControls = threadControls();
    in.selfId = currentUserId();
    in.canModerate = canModerate();
    in.canPin = m_canPin;
    // Left unset for a direct chat, where membersPage would throw.
    if (hasMemberLookup()) {
        // Not a coroutine itself: for a closed pane the exception leaves the call at once, before
        // there is a task to await.
        in.loadMembers = [self](std::optional<QString> cursor) -> QCoro::Task<ChatMemberPage> {
            if (!self)
                throw ChatsApiException(QStringLiteral("Чат закрыт"));
            return self->membersPage(std::move(cursor));
        };
    }
    in.contextFor = [self](const QString &messageId) -> MessageContextStore * {
        return self ? self->contextFor(messageId) : nullptr;
    };
    in.jumpTo = messageToReveal();
    in.onJumpTaken = [self] {
        if (self)
            self->takeMessageToReveal();
    };
    in.searchRequested = searchRequested();
    in.messages = &s.messages;
    in.sessionToken = s.sessionToken;
    in.onSearchRequestTaken = [self] {
        if (self)
            self->takeSearchRequest();
    };
    in.onOpenThread = [self](const QString &threadId) {
        if (self)
            self->openThread(threadId);
    };
    // The caller awaits the result, so a closed pane still has to return a task; the empty
    // coroutine finishes at once. It captures nothing, so the end of its temporary closure does
    // not matter to it.
    in.onStartThread = [self](Message message, std::optional<QString> title) -> QCoro::Task<> {
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->startThread(std::move(message), std::move(title));
    };
    in.onOpenUser = [self](const QString &userId) {
        if (self)
            self->openUser(userId);
    };
    in.onOpenInfo = [self] {
        if (self)
            self->openInfo();
    };
    // Being unset tells the conversation that there is no back action, which is different from one
    // that does nothing.
    if (m_back) {
        in.onBack = [self] {
            if (self)
                self->back();
        };
    }
    in.onJoinGazebo = [self](const Gazebo &gazebo) {
        if (self)
            self->joinGazebo(gazebo);
    };
    in.gazebos = s.gazebos;
    in.invitationProgress = s.invitationProgress;
    in.onAcceptInvitation = s.acceptInvitation;
    in.invitations = s.invitations;
    in.onOpenRecordingSummary = s.openRecordingSummary;
    in.onForward = [self](Message message) -> QCoro::Task<> {
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->forward(std::move(message));
    };
    in.onForwardMany = [self](QList<Message> messages) -> QCoro::Task<> {
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->forwardMany(std::move(messages));
    };
    // The four send callbacks report the stages of one message to the draft sync, matched by the
    // client id. An absent reply travels as an empty string and is turned back into no value in
    // sending.
    in.onSending = [self](const QString &clientId, const QString &text,
                          const std::optional<QString> &replyTo) {
        if (self)
            self->sending(clientId, text, replyTo.value_or(QString()));
    };
    in.onSent = [self](const QString &clientId) {
        if (self)
            self->sent(clientId);
    };
    in.onSendFailed = [self](const QString &clientId) {
        if (self)
            self->sendFailed(clientId);
    };
    in.onRetried = [self](const QString &clientId) {
        if (self)
            self->retried(clientId);
    };
    in.clock = &s.clock;
    in.overlays = &s.overlays;
    in.links = s.links;
    in.attachments = s.attachments;
    in.lifecycle = s.lifecycle;
    in.gifs = s.gifs;
    return in;
}

QObject *OpenChatViewModel::timelineObject() const
{
    return m_timeline;
}

QObject *OpenChatViewModel::composerObject() const
{
    return m_composer;
}

QObject *OpenChatViewModel::typingObject() const
{
    return &services().typing;
}

QObject *OpenChatViewModel::directoryObject() const
{
    return &services().directory;
}

// --- asynchronous readers -----------------------------------------------------------------------

QCoro::Task<> OpenChatViewModel::resolveDirectUser()
{
    // Title and directory are read before the wait. Afterwards the pane may no longer exist, so
    // self is tested before any member.
    const QString title = this->title();
    UserDirectoryStore &directory = services().directory;
    QPointer self(this);
    std::optional<WorkspaceUser> found;
    try {
        found = co_await directory.findColleagueForDirectChat(m_chatId, title);
    } catch (const std::exception &) {
        co_return; // the colleague stays unknown
    }
    if (!self || m_disposed || !found)
        co_return;
    m_foundColleague = std::move(found);
    notify();
}

// Reads the group admin flag and the pin right for the chat that rightsChatId names. It may run
// again while an earlier read is still waiting; each one applies its answer when it arrives.
QCoro::Task<> OpenChatViewModel::readGroupRole()
{
    ChatListStore &chats = services().chats;
    const QString rightsId = rightsChatId();
    QPointer self(this);
    // No standing at all (both false) without a session or on a failure.
    const ChatStanding standing = co_await chats.standingIn(rightsId);
    if (!self || m_disposed)
        co_return;
    // An unchanged standing stops here and spares the conversation a full update.
    if (standing.admin == m_groupAdmin && standing.can.pinMessages == m_canPin)
        co_return;
    m_groupAdmin = standing.admin;
    m_canPin = standing.can.pinMessages;
    notify();
}

// Fetches the message a thread hangs on from the parent chat, as a page of one message around it.
// Without a parent, a root id or a session token nothing is asked.
QCoro::Task<> OpenChatViewModel::readThreadRoot()
{
    const ChatListItemPtr row = chat();
    if (!row)
        co_return;
    const std::optional<QString> parent = row->parentChatId();
    const std::optional<QString> root = row->rootMessageId();
    const std::optional<QString> token = services().sessionToken();
    if (!parent || !root || !token)
        co_return;
    HistoryRequest request;
    request.chatId = *parent;
    request.around = *root;
    request.limit = 1;
    MessagesApi &messages = services().messages;
    QPointer self(this);
    std::optional<Message> found;
    try {
        const MessagePage page = co_await messages.history(std::move(request), *token);
        // The page is searched by id instead of trusting its first entry, so another message is
        // never shown as the root.
        for (const Message &message : page.messages) {
            if (message.id == *root) {
                found = message;
                break;
            }
        }
    } catch (const std::exception &) {
        co_return; // no root shown
    }
    if (!self || m_disposed || !found)
        co_return;
    m_threadRoot = std::move(found);
    notify();
}

// --- actions ------------------------------------------------------------------------------------

void OpenChatViewModel::takeMessageToReveal()
{
    if (m_home && m_home->selectedChatId() == m_chatId)
        m_home->messageOpened();
}

void OpenChatViewModel::takeSearchRequest()
{
    if (m_home && m_home->selectedChatId() == m_chatId)
        m_home->searchRequestTaken();
}

void OpenChatViewModel::openInfo()
{
    // The row is held by a local pointer for the length of the call, so the reference passed on
    // stays valid even if the list changes meanwhile.
    if (const ChatListItemPtr row = chat(); row && m_home)
        m_home->openChatInfo(*row);
}

void OpenChatViewModel::back()
{
    if (m_back)
        m_back();
}

void OpenChatViewModel::openUser(const QString &userId)
{
    if (m_home)
        m_home->openUserById(userId);
}

void OpenChatViewModel::openThread(const QString &threadId)
{
    if (m_home)
        spawn(m_home->openThread(threadId), "open thread");
}

QCoro::Task<> OpenChatViewModel::startThread(Message message, std::optional<QString> title)
{
    if (!m_home)
        co_return;
    co_await m_home->startThread(std::move(message), std::move(title));
}

void OpenChatViewModel::joinGazebo(const Gazebo &gazebo)
{
    if (m_home)
        m_home->joinGazeboFromChat(gazebo);
}

void OpenChatViewModel::sending(const QString &clientId, const QString &text,
                                const QString &replyTo)
{
    // Turns the empty string made in conversationInputs back into no reply; a reply to "m7" is
    // passed on as "m7".
    if (m_draftSync)
        m_draftSync->sending(clientId, text,
                             replyTo.isEmpty() ? std::nullopt : std::optional(replyTo));
}

void OpenChatViewModel::sent(const QString &clientId)
{
    if (m_draftSync)
        m_draftSync->sent(clientId);
}

void OpenChatViewModel::sendFailed(const QString &clientId)
{
    if (m_draftSync)
        m_draftSync->sendFailed(clientId);
}

void OpenChatViewModel::retried(const QString &clientId)
{
    if (m_draftSync)
        m_draftSync->retried(clientId);
}

// --- forwarding ---------------------------------------------------------------------------------

namespace {

// Collects what a forward needs beyond the pane's life. The home is watched, and without it
// openTimeline gives null. The messages client, the overlays and the sign-in are held by plain
// reference or pointer and must outlive the run.
ForwardingServices forwardingOf(HomeViewModel &home, HomeServices &s)
{
    AuthRepository *auth = &s.auth;
    QPointer<HomeViewModel> owner(&home);
    return ForwardingServices{
        .messages = s.messages,
        .overlays = s.overlays,
        .chats = QPointer<ChatListStore>(&s.chats),
        .revalidate = [auth] { spawn(auth->revalidate(), "forward revalidate"); },
        .sessionToken = s.sessionToken,
        .openTimeline = [owner](const QString &chatId) -> TimelineStore * {
            return owner ? owner->openTimeline(chatId) : nullptr;
        },
        .dialog = s.forwardDialog,
    };
}

} // namespace

QCoro::Task<> OpenChatViewModel::forward(Message message)
{
    if (m_disposed || !m_home)
        co_return;
    QPointer self(this);
    // Tells the forward whether this pane still shows the chat; a disposed pane awaiting deletion
    // counts as gone too.
    auto shown = [self] { return self && !self->m_disposed; };
    co_await forwardMessage(forwardingOf(*m_home, services()), m_chatId, std::move(message),
                            std::move(shown));
}

QCoro::Task<> OpenChatViewModel::forwardMany(QList<Message> messages)
{
    if (m_disposed || !m_home)
        co_return;
    QPointer self(this);
    auto shown = [self] { return self && !self->m_disposed; };
    // The services are gathered before the wait and nothing of the pane is read after it, so the
    // run may outlast the pane.
    co_await forwardMessages(forwardingOf(*m_home, services()), m_chatId, std::move(messages),
                             std::move(shown));
}

// --- threads ------------------------------------------------------------------------------------

bool OpenChatViewModel::hasParent() const
{
    const ChatListItemPtr row = chat();
    return row && row->kind == ChatKind::thread && row->parentChatId();
}

std::optional<QString> OpenChatViewModel::parentTitle() const
{
    const ChatListItemPtr row = chat();
    const auto parent = row ? row->parentChatId() : std::nullopt;
    if (!row || row->kind != ChatKind::thread || !parent)
        return std::nullopt;
    return services().chats.parentTitleOf(*parent);
}

// Needs both ids: the root is a message of the parent chat, so neither alone is enough to find it.
bool OpenChatViewModel::canOpenRoot() const
{
    const ChatListItemPtr row = chat();
    return row && row->kind == ChatKind::thread && row->rootMessageId() && row->parentChatId();
}

bool OpenChatViewModel::canRenameThread() const
{
    const ChatListItemPtr row = chat();
    if (!row || row->kind != ChatKind::thread)
        return false;
    const std::optional<QString> creator = row->threadCreatedBy();
    // The creator is tested for a value first. Otherwise a thread without a known creator would
    // match a signed-out person, as two empty optionals compare equal.
    return m_groupAdmin || (creator && creator == currentUserId());
}

bool OpenChatViewModel::threadJoined() const
{
    const ChatListItemPtr row = chat();
    return row && row->threadJoined();
}

QString OpenChatViewModel::threadNotify() const
{
    const ChatListItemPtr row = chat();
    // Without a row the level reads as "all", so the view has a value to show.
    return row ? row->threadNotify() : QStringLiteral("all");
}

// A thread's header and commands, or no value for other chats. As part of conversationInputs it is
// rebuilt on each notify, so joining, the notification level and the right to rename follow the
// current row.
std::optional<ThreadControls> OpenChatViewModel::threadControls()
{
    if (!isThread())
        return std::nullopt;
    QPointer self(this);
    ThreadControls controls;
    controls.parentTitle = parentTitle();
    controls.root = m_threadRoot;
    controls.joined = threadJoined();
    controls.notify = threadNotify();
    controls.openParent = [self] {
        if (self)
            self->openParent();
    };
    controls.openRoot = [self] {
        if (self)
            self->openRoot();
    };
    // The commands run through the home's road; the answer comes even when the pane went.
    controls.setNotify = [self](QString level) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
        return self->setThreadNotify(std::move(level));
    };
    controls.setMembership = [self](bool joined) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
        return self->setThreadFollowed(joined);
    };
    // Left unset when the person may not rename, so the right is decided here and not in the view.
    if (canRenameThread()) {
        controls.rename = [self](QString title) -> QCoro::Task<std::optional<QString>> {
            if (!self)
                return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
            return self->renameThread(std::move(title));
        };
    }
    return controls;
}

void OpenChatViewModel::openParent()
{
    const ChatListItemPtr row = chat();
    if (!row || !m_home)
        return;
    // The opener may be empty, for example when the home knows no way to the parent.
    if (auto opener = m_home->parentOpener(*row))
        opener(); // otherwise the action does nothing
}

void OpenChatViewModel::openRoot()
{
    const ChatListItemPtr row = chat();
    if (!row || !m_home)
        return;
    const std::optional<QString> root = row->rootMessageId();
    auto opener = m_home->inParentOpener(*row);
    // Both are needed: the id says which message to show, the opener goes to the parent chat and
    // takes that id.
    if (root && opener)
        opener(*root);
}

QCoro::Task<std::optional<QString>> OpenChatViewModel::setThreadNotify(QString level)
{
    // API pointer and thread id are copied into the call, so it does not touch the pane and can
    // finish after the pane is gone.
    ChatsApi *api = &services().chatsApi;
    const QString threadId = m_chatId;
    auto run = [api, level, threadId](QString token) {
        return api->setThreadNotify(level, token, threadId);
    };
    co_return co_await threadCommand(std::move(run));
}

QCoro::Task<std::optional<QString>> OpenChatViewModel::setThreadFollowed(bool follow)
{
    ChatsApi *api = &services().chatsApi;
    const QString threadId = m_chatId;
    auto run = [api, follow, threadId](QString token) {
        return api->joinThread(follow, token, threadId);
    };
    co_return co_await threadCommand(std::move(run));
}

QCoro::Task<std::optional<QString>> OpenChatViewModel::renameThread(QString title)
{
    ChatsApi *api = &services().chatsApi;
    const QString threadId = m_chatId;
    // Made once for each rename and captured, so the call carries the same command id however
    // often it is run.
    const QString commandId = randomClientId();
    auto run = [api, commandId, title, threadId](QString token) {
        return api->renameThread(commandId, token, threadId, title);
    };
    co_return co_await threadCommand(std::move(run));
}

// The common road of the thread commands: takes the token, runs the call and puts the returned row
// into the chat list. No value means success, otherwise the text to show. Exceptions other than
// ChatsApiException go on to the caller.
QCoro::Task<std::optional<QString>> OpenChatViewModel::threadCommand(ThreadCall run)
{
    const std::optional<QString> token = services().sessionToken();
    // Without a session the call is not made at all; the text is returned as the failure.
    if (!token)
        co_return sessionExpiredText();
    // The chat list outlives the pane; the answer is kept even when the pane went meanwhile.
    QPointer<ChatListStore> chats(&services().chats);
    std::optional<QString> failure;
    try {
        const ChatListItem row = co_await run(*token);
        if (chats)
            chats->holdOpen(row); // keeps the thread resolvable, merged with a held row
    } catch (const ChatsApiException &error) {
        failure = error.message();
    }
    co_return failure;
}

} // namespace quillora

#include "moc_open_chat_view_model.cpp"
