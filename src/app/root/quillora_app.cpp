/*
 * Holds the application's long-lived services together for one run. The constructor settles the
 * environment, start() creates services in a fixed order, connects their signals to the root's
 * handlers and begins the session restore last, and from then on sign-in changes reach
 * followSession(). The accessors read the sign-in state at each call and keep no copy. The cache
 * opening and the session restore are shared tasks, so several callers can wait for one run of
 * each, and code resuming after an await checks that the root still exists before touching it.
 * dispose() takes the services down once, and the destructor then abandons the outbox runtime.
 */
#include "app/root/quillora_app.h"

#include "app/root/root_services.h"
#include "core/async/spawn.h"
#include "core/diagnostics/diagnostic_record.h"
#include "features/cache/data/cache_database.h"
#include "ui/kit/overlays.h"
#include "features/realtime/data/socket_url.h"
#include "features/workspace/domain/chat_invite_outcome.h"

#include <QDebug>

namespace quillora {

// m_env is declared before m_services, so it is filled first and Services is built over the
// member, not over the moved-from parameter. Swapping the two declarations would break this.
QuilloraApp::QuilloraApp(AppEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)),
      m_services(std::make_unique<Services>(*this, m_env))
{
    // A socket address given by the environment wins; only an empty one is derived from the
    // server's address. Services is already built here, so a copy of socketUrl taken in its
    // constructor would miss the derived value.
    if (m_env.socketUrl.isEmpty())
        m_env.socketUrl = socketUrlFor(m_env.serverBaseUrl);
}

QuilloraApp::~QuilloraApp()
{
    // Returns at once when the owner has disposed already. Members are destroyed only after this
    // body, so the services are still whole here.
    dispose();
    // The environment (its clock above all) is only promised to outlive the root, while the
    // account's outbox may outlive it: a screen's store holds it, and its runtime goes from the
    // event loop. So the runtime stops here, before anything it reads can go.
    if (m_outbox && m_outbox->runtime)
        m_outbox->runtime->abandon();
}

// --- accessors -----------------------------------------------------------------------------

std::optional<QString> QuilloraApp::sessionToken()
{
    // Needs only a session and does not test for the Authenticated state, unlike the id accessors
    // below.
    const auto &session = auth().session();
    return session ? std::optional(session->token) : std::nullopt;
}

std::optional<QString> QuilloraApp::ownUserId()
{
    const AuthState &state = auth().state();
    if (!std::holds_alternative<Authenticated>(state))
        return std::nullopt;
    const SessionContext *context = contextOf(state);
    // Being Authenticated does not guarantee a context, and an empty id counts as none, so a
    // caller that gets a value never has to test it for emptiness.
    if (!context || context->user.id.isEmpty())
        return std::nullopt;
    return context->user.id;
}

std::optional<QString> QuilloraApp::activeWorkspaceId()
{
    // Answers only from a confirmed context. While there is none this gives nothing, even if a
    // stored account names a workspace; requestWorkspaceId() differs exactly there.
    const AuthState &state = auth().state();
    if (!std::holds_alternative<Authenticated>(state))
        return std::nullopt;
    const SessionContext *context = contextOf(state);
    if (!context || context->workspace.id.isEmpty())
        return std::nullopt;
    return context->workspace.id;
}

std::optional<QString> QuilloraApp::requestWorkspaceId()
{
    const AuthState &state = auth().state();
    if (!std::holds_alternative<Authenticated>(state))
        return std::nullopt;
    // A context decides alone, even with an empty id. With context workspace "w1" the answer is
    // "w1"; with an empty one it is none, and the stored account is not consulted.
    if (const SessionContext *context = contextOf(state))
        return context->workspace.id.isEmpty() ? std::nullopt : std::optional(context->workspace.id);
    // Reached only when Authenticated without a context: a stored account on "w1" then gives "w1",
    // where activeWorkspaceId() gives none.
    const auto &stored = auth().storedAccount();
    return stored ? std::optional(stored->workspaceId) : std::nullopt;
}

// --- services --------------------------------------------------------------------------------

WorkspaceScopedClient &QuilloraApp::http() { return m_services->http.get(); }
AuthRepository &QuilloraApp::auth() { return m_services->auth.get(); }
RealtimeConnection &QuilloraApp::realtime() { return m_services->realtime.get(); }
ChatsApi &QuilloraApp::chatsApi() { return m_services->chatsApi.get(); }
ChatListStore &QuilloraApp::chats() { return m_services->chats.get(); }
UserDirectoryStore &QuilloraApp::directory() { return m_services->directory.get(); }
WorkspaceAdminStore &QuilloraApp::workspaceAdmin() { return m_services->workspaceAdmin.get(); }
ProfileStore &QuilloraApp::profile() { return m_services->profile.get(); }
InviteInbox &QuilloraApp::inviteInbox() { return m_services->inviteInbox.get(); }
ChatInviteInbox &QuilloraApp::chatInviteInbox() { return m_services->chatInviteInbox.get(); }
WorkspaceInvitesStore &QuilloraApp::workspaceInvites() { return m_services->workspaceInvites.get(); }
DevicePresenceController &QuilloraApp::devicePresence() { return m_services->devicePresence.get(); }
GazebosApi &QuilloraApp::gazebosApi() { return m_services->gazebosApi.get(); }
GazeboStore &QuilloraApp::gazebos() { return m_services->gazebos.get(); }
MessagesApi &QuilloraApp::messages() { return m_services->messages.get(); }
ReactionCatalogue &QuilloraApp::reactions() { return m_services->reactions.get(); }
WorkspacesApi &QuilloraApp::workspaces() { return m_services->workspaces.get(); }
SoundSettings &QuilloraApp::soundSettings() { return m_services->soundSettings.get(); }
AppInFront &QuilloraApp::inFront() { return m_services->inFront.get(); }
MessageSounds &QuilloraApp::sounds() { return m_services->sounds.get(); }
ServerConfigStore &QuilloraApp::serverConfig() { return m_services->serverConfig.get(); }
AttachmentDownloader &QuilloraApp::attachments() { return m_services->attachments.get(); }
AttachmentSaver &QuilloraApp::saver() { return m_services->saver.get(); }
GifStore &QuilloraApp::gifs() { return m_services->gifs.get(); }
GifScope &QuilloraApp::gifScope() { return m_services->gifScope.get(); }
TypingStore &QuilloraApp::typing() { return m_services->typing.get(); }
UploadsApi &QuilloraApp::uploads() { return m_services->uploads.get(); }
UploadsScope &QuilloraApp::uploadsScope() { return m_services->uploadsScope.get(); }
AttachmentStagingFolder *QuilloraApp::stagingFolder() { return m_services->staging.get(); }
AttachmentStagingFolder *QuilloraApp::clipboardFolder()
{
    return m_services->clipboardCopies.get();
}

AttachmentIntake &QuilloraApp::attachmentIntake()
{
    Services &s = *m_services;
    // Made once and then shared. It is built over the services' own fileDialogs, not over a
    // window's dialog, so it can be made before useFileDialogs() has been called.
    if (!s.intake)
        s.intake = std::make_unique<AttachmentIntake>(s.fileDialogs, s.staging.get());
    return *s.intake;
}

void QuilloraApp::useFileDialogs(FileDialogPort *dialogs)
{
    // Sets the dialog on the member the intake is built over, so this neither makes nor remakes
    // the intake.
    m_services->fileDialogs.use(dialogs);
}
InviteLinks &QuilloraApp::inviteLinks() { return *m_services->inviteLinks; }

AppRouter &QuilloraApp::router()
{
    // Only start() makes the router, so an earlier call is a programming error and throws instead
    // of creating one out of its place in the order.
    if (!m_services->router)
        throw StateError("the router is made by start()");
    return *m_services->router;
}

WindowsUpdater *QuilloraApp::updater()
{
    return m_services->updater.get();
}

QCoro::Task<std::shared_ptr<CacheDatabase>> QuilloraApp::cache()
{
    // The slot is filled before this coroutine first suspends, so a second caller finds it valid
    // and joins the same opening instead of opening the file again.
    if (!m_services->cache.isValid())
        m_services->cache = SharedTask<std::shared_ptr<CacheDatabase>>(openCache());
    // The await runs on a local copy, so after resuming nothing is read through the root, which
    // may be gone by then.
    auto pending = m_services->cache;
    auto database = co_await pending;
    co_return database;
}

namespace {

QString cacheUnavailableText(const CacheUnavailable &why)
{
    // Both texts warn that unsent messages will not outlive closing; only the full-disk one also
    // asks to free space before restarting.
    return why.diskFull()
        ? QStringLiteral("На диске нет места: неотправленные сообщения не сохранятся после "
                         "закрытия. Освободите место и перезапустите приложение.")
        : QStringLiteral("Локальные данные недоступны: неотправленные сообщения не сохранятся "
                         "после закрытия. Перезапустите приложение.");
}

} // namespace

QCoro::Task<std::shared_ptr<CacheDatabase>> QuilloraApp::openCache()
{
    // After the await the root may be gone. The overlays pointer is copied beforehand, and the
    // toast is shown only if self still holds.
    QPointer self(this);
    Overlays *overlays = m_env.overlays;
    const CacheOpening opening = co_await CacheDatabase::openReporting(m_env.cacheLocator,
                                                                       m_env.clock);
    // Sends still go out, straight to the server, and a failed one shows as failed; what is
    // not sent when the application closes is not kept. The person hears so once.
    if (opening.unavailable && self && overlays)
        overlays->showToast(cacheUnavailableText(*opening.unavailable), AppToastTone::Caution);
    std::shared_ptr<CacheDatabase> database = opening.database;
    co_return database;
}

QCoro::Task<> QuilloraApp::settleSessionRestore()
{
    // Empty when start() never ran. In that case, or when the restore has ended, there is nothing
    // to wait for.
    if (!m_sessionRestore || m_sessionRestore->isCompleted())
        co_return;
    // A copy of the shared task, because the root's member may go while this waits. No member is
    // touched after the await.
    auto restoring = *m_sessionRestore;
    try {
        co_await restoring;
    } catch (const std::exception &) {
        // Logged by the start that began it.
    }
}

QCoro::Task<> QuilloraApp::settleCache()
{
    QPointer self(this);
    // Waits only for an opening that someone has already asked for; calling cache() here would
    // start one just to wait for it.
    if (m_services->cache.isValid()) {
        auto opening = m_services->cache;
        try {
            co_await opening;
        } catch (const std::exception &error) {
            // A failure is logged and swallowed: the caller wants to know that the work has ended,
            // not that it succeeded.
            qWarning().noquote() << "[cache] opening failed:" << error.what();
        }
        // Checked after each await, before the next read of a member.
        if (!self)
            co_return;
    }
    // An attach that ends may be followed by the one it was asked to run again.
    while (m_cacheAttach && !m_cacheAttach->isCompleted()) {
        // The member is read afresh on every pass. If a first attach ends and a second has taken
        // its place, the loop waits for the second too, and stops once the slot is empty or its
        // task is completed.
        auto running = *m_cacheAttach;
        try {
            co_await running;
        } catch (const std::exception &error) {
            qWarning().noquote() << "[cache] attach failed:" << error.what();
        }
        if (!self)
            co_return;
    }
}

TimelineCacheScope QuilloraApp::cacheScope() const
{
    // The three caches are shared pointers, so a scope taken earlier keeps its caches even after
    // the root lets go of them. They are null while no account is attached.
    TimelineCacheScope scope{m_timelineCache, m_inviteLinkCache, m_outboxCache};
    if (m_outbox) {
        // Aliases of the account's outbox: a holder keeps the whole outbox alive.
        scope.durableOutbox =
            std::shared_ptr<MessageOutboxRuntime>(m_outbox, m_outbox->runtime.get());
        // The test matters: an alias made over a missing queue would read as null and yet keep the
        // whole outbox alive.
        if (m_outbox->attachmentQueue)
            scope.durableAttachments = std::shared_ptr<DurableAttachmentQueue>(
                m_outbox, m_outbox->attachmentQueue.get());
    }
    return scope;
}

DurableAttachmentQueue *QuilloraApp::attachmentQueue() const
{
    // A borrowed pointer that does not keep the outbox alive. Code that holds on to the queue
    // across an await should take it from cacheScope() instead.
    return m_outbox ? m_outbox->attachmentQueue.get() : nullptr;
}

MessageOutboxRuntime *QuilloraApp::outboxRuntime() const
{
    return m_outbox ? m_outbox->runtime.get() : nullptr;
}

// --- lifecycle -------------------------------------------------------------------------------

void QuilloraApp::start()
{
    // A second start is ignored, and so is one after dispose(): a root runs once and is not
    // restarted.
    if (m_mounted || m_disposed)
        return;
    m_mounted = true;
    Services &s = *m_services;
    readAheadStoredAccount();

    // The order of creation fixes the order of the realtime event stream's subscribers: the
    // gazebo store and the chat list first, then profile, directory, administration, invites
    // and typing.
    s.http.get();
    // These get() calls are made for their side effect of creating the service; the results are
    // dropped. Moving a line changes the creation order.
    s.gazebosApi.get();
    s.realtime.get();
    s.auth.get();
    s.gazebos.get();
    startCall();
    s.workspaces.get();
    // Made well before followSession() is connected below. Qt calls slots in the order they were
    // connected, which is how the router comes first.
    s.router = std::make_unique<AppRouter>(s.auth.get());
    s.chatsApi.get();
    s.chats.get();
    s.reactions.get();
    s.serverConfig.get();
    // What the first build reads, in its order.
    s.uploads.get();
    s.uploadsScope.get();
    s.profile.get();
    s.directory.get();
    s.workspaceAdmin.get();
    s.workspaceInvites.get();
    s.soundSettings.get();
    s.inFront.get();
    s.sounds.get();
    s.messages.get();
    s.attachments.get();
    s.saver.get();
    s.typing.get();
    s.chatInviteInbox.get();
    s.inviteInbox.get();

    if (WindowsUpdater *updater = s.updater.get()) {
        spawn(startUpdater(), "start the updater");
        Q_UNUSED(updater);
    }
    if (!m_env.hostMessenger) {
        // A line of the log is not worth holding up the first frame for.
        QPointer self(this);
        // The first frame may come after the root has gone, so the note checks before it calls
        // back.
        const auto note = [self] {
            if (self)
                self->noteMissingHost();
        };
        // Without a first-frame hook the note is written at once, so it is not lost in a run
        // without a screen.
        if (m_env.afterFirstFrame)
            m_env.afterFirstFrame(note);
        else
            note();
    }

    // The router listens to the sign-in state before the session follower does.
    m_subscriptions += connect(&auth(), &AuthRepository::changed, this, [this] { followSession(); });
    // Connected before the initial link is asked for, so a link arriving while that answer is
    // pending is still offered.
    m_subscriptions += connect(&inviteLinks(), &InviteLinks::links, this,
                               [this](const InviteLink &link) {
                                   offerInvite(link, QStringLiteral("while running"));
                               });
    spawnCall(
        [self = QPointer(this)]() -> QCoro::Task<> {
            // The answer may come late: self covers a deleted root, and m_mounted one that is
            // disposed but still exists.
            auto initial = co_await self->inviteLinks().takeInitial();
            if (self && self->m_mounted && initial)
                self->offerInvite(*initial, QStringLiteral("as the thing that started the app"));
        },
        "take the link that started the application");
    m_subscriptions += connect(&chats(), &ChatListStore::accessRevoked, this,
                               [this](const QString &chatId) { forgetChat(chatId); });
    // The slot cannot await, so the move is spawned. moveChat() takes its argument by value, and
    // so keeps its own copy after the signal's reference has ended.
    m_subscriptions += connect(&chats(), &ChatListStore::chatMoved, this,
                               [this](const ChatMove &move) { spawn(moveChat(move), "move chat"); });
    m_subscriptions += connect(&m_env.lifecycle, &AppLifecycle::changed, this,
                               [this](AppLifecycleState state) {
                                   if (state != AppLifecycleState::Resumed)
                                       return;
                                   // Refreshed on every resume, whether or not a session has
                                   // started; the chat list below is recovered only within a
                                   // started session.
                                   spawn(recording().refresh(), "refresh the call's recording");
                                   if (m_sessionStarted)
                                       spawn(chats().recoverOnResume(), "recover the chat list");
                               });
    spawn(serverConfig().restore(), "restore the server configuration");
    if (AttachmentStagingFolder *copies = s.clipboardCopies.get()) {
        spawnCall(
            [copies]() -> QCoro::Task<> {
                // Copies an earlier run left on the clipboard; the folder outlives the sweep's
                // last touch of it, which comes before its first await.
                const int swept = co_await copies->sweep({});
                if (swept > 0)
                    qInfo().noquote() << "[clipboard] removed" << swept << "stale copies";
            },
            "sweep the clipboard folder");
    }
    // Last: the sign-in state leaves "unknown" only once every listener is in place.
    m_sessionRestore = SharedTask<>(auth().restore());
    // The same task stays in m_sessionRestore, so settleSessionRestore() waits for this run and
    // does not begin another.
    spawn(m_sessionRestore->task(), "restore the session");
}

// Without a host program each of its services falls back to what the machine offers by itself:
// no updater, the machine's own idle time and no power events, Qt's list of screens and
// windows to share, and no links but the one the start carries.
void QuilloraApp::noteMissingHost()
{
    // The values are fixed, not measured: they name the fallbacks listed above.
    spawn(DiagnosticRecord::write(QStringLiteral("host.missing"),
                                  {{QStringLiteral("updater"), QStringLiteral("off")},
                                   {QStringLiteral("idle"), QStringLiteral("system")},
                                   {QStringLiteral("power"), QStringLiteral("none")},
                                   {QStringLiteral("capture"), QStringLiteral("system")},
                                   {QStringLiteral("links"), QStringLiteral("start-only")}},
                                  m_env.clock),
          "note the missing host");
}

void QuilloraApp::dispose()
{
    // Both the owner and the destructor may call this; only the first call does the work.
    if (m_disposed)
        return;
    // Set before anything is torn down, so a call that comes back here during the teardown returns
    // at once.
    m_disposed = true;
    m_mounted = false;
    // Cut first, so that signals sent by services on their way down no longer reach the root's
    // handlers.
    m_subscriptions.clear();
    Services &s = *m_services;
    // The call goes before the gazebo store, the realtime connection and the session, all of which
    // are still in place at this point.
    disposeCall();
    if (s.router)
        s.router->dispose();
    // ifCreated() passes over services that were never made. The plain accessors would create one
    // here only to dispose of it; start() itself does not ask for presence or the GIF store, for
    // example.
    s.typing.ifCreated([](TypingStore &store) { store.dispose(); });
    s.devicePresence.ifCreated([](DevicePresenceController &presence) { presence.stop(); });
    s.directory.ifCreated([](UserDirectoryStore &store) { store.dispose(); });
    s.workspaceAdmin.ifCreated([](WorkspaceAdminStore &store) { store.dispose(); });
    s.workspaceInvites.ifCreated([](WorkspaceInvitesStore &store) { store.dispose(); });
    s.profile.ifCreated([](ProfileStore &store) { store.dispose(); });
    s.inviteInbox.ifCreated([](InviteInbox &inbox) { inbox.dispose(); });
    s.chatInviteInbox.ifCreated([](ChatInviteInbox &inbox) { inbox.dispose(); });
    s.chats.ifCreated([](ChatListStore &store) { store.dispose(); });
    // Disposing the sounds is asynchronous and is not waited for; the teardown goes on meanwhile.
    s.sounds.ifCreated([](MessageSounds &sounds) { spawn(sounds.dispose(), "dispose sounds"); });
    s.inFront.ifCreated([](AppInFront &inFront) { inFront.dispose(); });
    s.gazebos.ifCreated([](GazeboStore &store) { store.dispose(); });
    s.gifs.ifCreated([](GifStore &store) { store.dispose(); });
    // The connection follows the stores, and the sign-in state follows the connection, so each
    // store is disposed while both are still there.
    s.realtime.ifCreated([](RealtimeConnection &realtime) { realtime.dispose(); });
    s.auth.ifCreated([](AuthRepository &auth) { auth.dispose(); });
    if (m_backgroundDelivery)
        m_backgroundDelivery->dispose();
    // Closed last, so that nothing above is taken down over a client that is already closed.
    s.http.ifCreated([](WorkspaceScopedClient &client) { client.close(); });
}

} // namespace quillora

#include "moc_quillora_app.cpp"
