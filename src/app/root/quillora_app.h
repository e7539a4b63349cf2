#pragma once
// The composition root: creates every long-lived service on first use, wires them to each
// other through accessors over the sign-in state, follows the session (start, workspace
// switch, sign-out teardown), attaches the signed-in account's cache and durable outbox, and
// reacts to a few events of its services. One per run; screens reach it through the `App`
// QML singleton.
//
// Not built here yet (their seams are marked "seam:"): the push service (inactive on this
// platform).

#include "app/root/app_environment.h"
#include "app/root/account_outbox.h"
#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "features/cache/data/cache_guard.h"
#include "core/util/lazy.h"
#include "features/cache/data/timeline_cache_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

class AppRouter;
class AudioDeviceManager;
class GazeboCallController;
class GazeboInvitationCall;
class GazeboInvitationController;
class GazeboRecordingController;
class ScreenShareManager;
class AttachmentIntake;
class AttachmentStagingFolder;
class FileDialogPort;
class BackgroundDelivery;
class UploadsApi;
class UploadsScope;
class AuthRepository;
class CacheDatabase;
class ChatInviteInbox;
class ChatListCache;
class ChatListStore;
class ChatsApi;
class DevicePresenceController;
class GazeboStore;
class GazebosApi;
class InviteInbox;
class InviteLinks;
class MessageSounds;
class MessagesApi;
class ProfileStore;
class ReactionCatalogue;
class ServerConfigStore;
class SoundSettings;
class TypingStore;
class UserDirectoryStore;
class WindowsUpdater;
class WorkspaceAdminStore;
class WorkspaceInvitesStore;
class WorkspaceScopedClient;
class WorkspacesApi;
class AttachmentDownloader;
class AttachmentSaver;
class GifScope;
class GifStore;
class AppInFront;
struct ChatInviteHome;
struct HomeServices;
struct InfoPaneServices;
struct ChatInviteOutcome;
struct ChatMove;
struct InviteLink;

class QuilloraApp : public QObject {
    Q_OBJECT
public:
    explicit QuilloraApp(AppEnvironment environment, QObject *parent = nullptr);
    ~QuilloraApp() override;

    // Wires the services in their order and restores the stored session last.
    void start();
    // Tears the wiring down (once); the cache stays open and the outbox runtime is not disposed
    // (a send under way at exit may still record its outcome): the destructor abandons it.
    void dispose();
    // Ends the run: leaves a running call (reason disposed) and waits for that leave while the
    // session's services still work (the room's media client, the leave signal to the server),
    // then disposes. Bounded by the leave's own step limits on the clock. Whoever deletes the
    // root after a call may have run awaits this rather than calling `dispose` alone.
    QCoro::Task<> shutDown();
    bool isMounted() const { return m_mounted; }

    // --- accessors over the sign-in state, read at the moment of each call
    std::optional<QString> sessionToken();
    std::optional<QString> ownUserId();
    std::optional<QString> activeWorkspaceId();
    std::optional<QString> requestWorkspaceId();

    // --- services (created on first read, never replaced)
    WorkspaceScopedClient &http();
    AuthRepository &auth();
    RealtimeConnection &realtime();
    ChatsApi &chatsApi();
    ChatListStore &chats();
    UserDirectoryStore &directory();
    WorkspaceAdminStore &workspaceAdmin();
    ProfileStore &profile();
    InviteInbox &inviteInbox();
    ChatInviteInbox &chatInviteInbox();
    WorkspaceInvitesStore &workspaceInvites();
    DevicePresenceController &devicePresence();
    GazebosApi &gazebosApi();
    GazeboStore &gazebos();
    MessagesApi &messages();
    ReactionCatalogue &reactions();
    WorkspacesApi &workspaces();
    SoundSettings &soundSettings();
    AppInFront &inFront();
    MessageSounds &sounds();
    ServerConfigStore &serverConfig();
    AttachmentDownloader &attachments();
    AttachmentSaver &saver();
    // GIF search with the account's recent GIFs, and the scope through which screens reach it.
    GifStore &gifs();
    GifScope &gifScope();
    TypingStore &typing();
    UploadsApi &uploads();
    UploadsScope &uploadsScope();
    // The client's own folder of files made for uploads; null when the platform has no folder.
    AttachmentStagingFolder *stagingFolder();
    // The private folder of attachments copied to the clipboard; null without a temporary folder.
    AttachmentStagingFolder *clipboardFolder();
    // The readers of files for the upload trays (picker, clipboard, drops, camera), shared by
    // every chat.
    AttachmentIntake &attachmentIntake();
    // The window's file dialog for the trays' picker, handed over once the window's engine
    // exists; null withdraws it (the picker then takes nothing in).
    void useFileDialogs(FileDialogPort *dialogs);
    Clock &clock() const { return m_env.clock; }
    InviteLinks &inviteLinks();
    AppRouter &router();
    // The updater on the host's channel; none without a host or without a feed.
    WindowsUpdater *updater();
    // The one call of the application and its companions, made at start-up.
    GazeboCallController &call();
    GazeboRecordingController &recording();
    AudioDeviceManager &audioDevices();
    ScreenShareManager &screenShare();
    // Sends gazebo invitations and accepts those of chat messages; made on first use, cleared
    // when the session ends or the workspace is left.
    GazeboInvitationController &invitations();
    // The call as the invitation controller and the accept flow see it.
    GazeboInvitationCall &invitationCall();
    // The host's channels (one that answers nothing without a host), and the application's
    // lifecycle: the call screen's picture-in-picture bridge follows both.
    BinaryMessenger &hostMessenger();
    // Whether a host program runs the application (its channels are served).
    bool hasHost() const { return m_env.hostMessenger != nullptr; }
    AppLifecycle &lifecycle() const { return m_env.lifecycle; }
    // The cache database, opened on the first await; null: running without a cache.
    QCoro::Task<std::shared_ptr<CacheDatabase>> cache();

    // --- the attached account (none while no account cache is attached)
    const std::optional<QString> &attachedAccountKey() const { return m_attachedAccountKey; }
    TimelineCacheScope cacheScope() const;
    MessageOutboxRuntime *outboxRuntime() const;
    std::shared_ptr<AccountOutbox> accountOutbox() const { return m_outbox; }
    // The attached account's attachment entry into the outbox; null without an outbox.
    DurableAttachmentQueue *attachmentQueue() const;
    // Background delivery of the attached account; null while none is attached.
    BackgroundDelivery *backgroundDelivery() const { return m_backgroundDelivery.get(); }
    bool sessionStarted() const { return m_sessionStarted; }
    quint64 cacheGeneration() const { return m_cacheGeneration; }
    // The running attach loop, for callers that must wait for it (tests, teardown).
    std::optional<SharedTask<>> runningAttach() const { return m_cacheAttach; }
    // Completes once the cache file's opening and the account's attach, when either is under
    // way, have ended (failures included); at once when neither runs. A process that quits
    // waits for it, so neither resumes over a root that is gone.
    QCoro::Task<> settleCache();
    // Completes once the stored session's restore has ended (failures included); at once when
    // it has or never began. The platform's secure store may answer its read only after the
    // first frame: a process that quits that early waits for it, so the read does not outlive
    // the root, suspended for good.
    QCoro::Task<> settleSessionRestore();

    // Whether the start found a stored account (none until the start has read it): a start
    // with one most likely ends on that account's home (storedAccountRead says when).
    std::optional<bool> storedAccountFound() const { return m_storedAccountFound; }

    // --- the window's overlay service and page stack (none in a run without a screen)
    Overlays *overlays() const { return m_env.overlays; }
    PageStack *pages() const { return m_env.pages; }
    // What a home screen is built with, over the window's overlays and page stack.
    HomeServices homeServices(Overlays &overlays, PageStack &pages);
    // What the home's information panes are built with (a bots client of their own each).
    InfoPaneServices infoPaneServices(Overlays &overlays, PageStack &pages);

    // --- operations handed to services
    QCoro::Task<> endSession();
    QCoro::Task<bool> stopForUpdate();
    QCoro::Task<> adoptJoinedWorkspace(QString workspaceId);
    QCoro::Task<> adoptInvitedGroup(ChatInviteOutcome accepted);
    QList<ChatInviteHome> ownWorkspaces();
    void offerInvite(const InviteLink &link, const QString &source);
    QCoro::Task<> enterWorkspace();

signals:
    // The cache scope handed to screens changed (an account cache was attached or released).
    void cacheScopeChanged();
    // The start read the stored account (`found`: there is one, so the start most likely ends
    // on its home), while the stored session is still being read and confirmed.
    void storedAccountRead(bool found);

private:
    // --- session (session_follower.cpp)
    void followSession();
    QCoro::Task<> rebuildForWorkspace();
    QCoro::Task<> leaveWorkspace();
    QCoro::Task<> releaseWorkspaceStorage();
    QCoro::Task<> onRealtimeSessionInvalid();
    void clearWorkspaceStores();

    // Opens the cache file once a run; tells the person when this start runs without it.
    QCoro::Task<std::shared_ptr<CacheDatabase>> openCache();

    // --- the stored account read ahead (account_read_ahead.cpp)
    void readAheadStoredAccount();
    // The chat list read ahead for the first attach, when its account is the stored one.
    std::shared_ptr<ChatListCache> takeReadAheadList(const QString &accountKey);

    // --- account cache (account_cache_attach.cpp)
    void scheduleCacheAttach();
    QCoro::Task<> runAttachLoop(quint64 generation);
    QCoro::Task<> attachCache(quint64 generation);
    QCoro::Task<> attachCacheTo(std::shared_ptr<CacheDatabase> database, quint64 generation,
                                QString workspaceId, QString userId, QString accountKey,
                                std::optional<QString> identitySubject, GuardScope scope);
    bool attachStillWanted(quint64 generation, const QString &workspaceId,
                           const QString &userId) const;
    QCoro::Task<> undoOutbox(std::shared_ptr<AccountOutbox> outbox, bool deletePartition);
    std::shared_ptr<AccountOutbox> buildAccountOutbox(std::shared_ptr<CacheDatabase> database,
                                                      std::unique_ptr<DurableOutboxStore> store,
                                                      OutboxPartition partition,
                                                      quint64 generation);
    QCoro::Task<> sweepStagingOnce(std::shared_ptr<AccountOutbox> outbox);
    QCoro::Task<> stopBackgroundDelivery();
    QCoro::Task<> revalidateDurableOutbox(QPointer<MessageOutboxRuntime> runtime,
                                          quint64 generation);
    void publishAccount(QString accountKey, std::shared_ptr<CacheDatabase> database,
                        std::shared_ptr<AccountOutbox> outbox,
                        std::shared_ptr<InviteLinkCache> inviteLinks);

    // --- sign-out (sign_out_teardown.cpp)
    QCoro::Task<> forgetCachedAccount();
    QCoro::Task<> forgetSignedOutUser(std::optional<QString> userId,
                                      std::optional<QString> identitySubject);

    // --- update (update_hand_off.cpp)
    QCoro::Task<> startUpdater();
    void noteMissingHost();

    // --- the call (call_wiring.cpp)
    void startCall();
    // The presence rows of the gazebo the call pane shows, for the call controller.
    void syncGazeboCallPresence();
    // The own room row's name: the own profile's, else the session's.
    void syncCallLocalName();
    // The updater hears that the application is busy while a call runs.
    void followCallForUpdates();
    void disposeCall();
    // Forgets the invitations' per-invitation state and pending commands, when they were made.
    void clearInvitations();

    // --- event handlers (root_event_handlers.cpp)
    QCoro::Task<> moveChat(ChatMove move);
    void forgetChat(const QString &chatId);
    void announceWorkspaceGone(const std::optional<QString> &reason);

    struct Services;
    AppEnvironment m_env;
    std::unique_ptr<Services> m_services;

    bool m_mounted = false;
    bool m_disposed = false;

    // --- follows the session
    bool m_sessionStarted = false;
    std::optional<QString> m_followedWorkspaceId;
    std::optional<QString> m_followedToken;
    std::optional<SharedTask<>> m_workspaceEntry;
    quint64 m_workspaceEntryId = 0;

    // --- the account cache
    std::optional<SharedTask<>> m_cacheAttach;
    std::optional<SharedTask<>> m_sessionRestore;
    quint64 m_cacheAttachId = 0;
    bool m_cacheAttachAgain = false;
    quint64 m_cacheGeneration = 0;
    // Raised by every workspace switch: an attach started before it no longer publishes.
    quint64 m_workspaceEpoch = 0;
    std::optional<QString> m_attachedAccountKey;
    std::shared_ptr<TimelineCache> m_timelineCache;
    std::shared_ptr<OutboxCache> m_outboxCache;
    std::shared_ptr<InviteLinkCache> m_inviteLinkCache;
    std::shared_ptr<AccountOutbox> m_outbox;
    std::unique_ptr<BackgroundDelivery> m_backgroundDelivery;
    // The stored account's chat list, being read while its session is confirmed; taken by the
    // first attach of that account, dropped by a sign-out.
    std::shared_ptr<ChatListCache> m_readAheadList;
    std::optional<bool> m_storedAccountFound;
    // Stale files of the upload folder are swept once a run, at the first outbox attached.
    bool m_stagingSwept = false;

    Subscriptions m_subscriptions;
    std::optional<bool> m_callBusy;
};

} // namespace quillora
