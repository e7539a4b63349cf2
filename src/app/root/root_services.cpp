/*
 * Wires the application's services together: the constructor gives each lazy service a factory,
 * then makes the parts that cannot wait for a first read. A factory reaches other services through
 * the app's accessors or a member's get(), so reading one service also makes those it is built
 * from. Values that change while the app runs, such as the session token, the user id and the
 * workspace id, are passed as callbacks and read at the moment of use. Platform parts come from
 * the environment when it supplies them, and otherwise from a built-in fallback.
 */
#include "app/root/root_services.h"

#include "core/async/spawn.h"
#include "core/net/qt_http_client.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "features/gazebos/call/livekit_gazebo_media_room_factory.h"
#include "features/gazebos/call/qt_media_hardware.h"
#include "features/gazebos/call/unavailable_media_room.h"
#include "features/gazebos/data/gazebos_api_exception.h"

#include <QDir>
#include <QRandomGenerator>

namespace quillora {

namespace {

// The updater's channel with the host program.
const QString kUpdaterChannel = QStringLiteral("dev.vyt.quillora/updater");

// The channels of a run without a host program: nobody answers, nobody calls.
class UnservedMessenger final : public BinaryMessenger {
public:
    // The reply is empty and comes without waiting, so code that awaits an answer from the host
    // goes on at once instead of hanging.
    QCoro::Task<QByteArray> send(QString, QByteArray) override { co_return QByteArray(); }
    void setMessageHandler(const QString &, MessageHandler) override {}
};

} // namespace

// Returns the host's messenger when there is one. Otherwise it makes one UnservedMessenger and
// keeps it as a member, so the reference stays valid as long as the services do and every later
// call gets the same object.
BinaryMessenger &QuilloraApp::Services::messenger(AppEnvironment &env)
{
    if (env.hostMessenger)
        return *env.hostMessenger;
    if (!unservedMessenger)
        unservedMessenger = std::make_unique<UnservedMessenger>();
    return *unservedMessenger;
}

// Picks the hardware in a fixed order: the environment's factory, then the media client's own
// hardware, then the Qt implementation. The media client must already be in place at the first
// call, because a choice stored in ownMediaHardware wins on every later call. If the environment's
// factory returns null, the search simply goes on to the next source.
MediaHardware &QuilloraApp::Services::mediaHardware(AppEnvironment &env)
{
    if (!ownMediaHardware && env.newMediaHardware)
        ownMediaHardware = env.newMediaHardware();
    if (ownMediaHardware)
        return *ownMediaHardware;
    if (mediaClient)
        return mediaClient->hardware();
    // Storing the fallback makes it permanent: a media client that appeared after this point would
    // no longer be asked for its hardware.
    ownMediaHardware = std::make_unique<QtMediaHardware>();
    return *ownMediaHardware;
}

// The factories keep references to app and env, and some keep this, so app and env must outlive
// the services. Their bodies run later than this list, which is why they may use members that are
// declared further down or filled only in the constructor body.
QuilloraApp::Services::Services(QuilloraApp &app, AppEnvironment &env)
    : http([&app, &env] {
          auto inner = env.newHttpClient ? env.newHttpClient() : std::make_unique<QtHttpClient>();
          // This client stays the same when the person switches workspace, so it asks for the
          // workspace id through a callback; a copied id would go stale.
          return std::make_unique<WorkspaceScopedClient>(
              std::move(inner), env.serverBaseUrl, [&app] { return app.requestWorkspaceId(); });
      }),
      gazebosApi([&app, &env] {
          return std::make_unique<HttpGazebosApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      realtime([&app, &env] {
          RealtimeEnvironment platform =
              env.realtimeEnvironment ? env.realtimeEnvironment() : RealtimeEnvironment{};
          // An environment may bring its own lifecycle; only a missing one is filled with the
          // app's, which the connection then holds by pointer.
          if (!platform.lifecycle)
              platform.lifecycle = &env.lifecycle;
          // auth() is read only inside the callbacks. Making the connection therefore needs the
          // HTTP client for its tickets, but does not make the auth repository.
          return std::make_unique<RealtimeConnection>(
              [&app] { return app.sessionToken(); },
              [&app] { spawn(app.onRealtimeSessionInvalid(), "revalidate after the socket"); },
              [&app] { spawn(app.auth().revokeWorkspaceAccess(), "revoke workspace access"); },
              env.socketUrl, false,
              std::make_unique<WsTicketApi>(env.serverBaseUrl, app.http(), env.clock), env.clock,
              std::move(platform));
      }),
      auth([&app, &env] {
          return std::make_unique<AuthRepository>(
              AuthRepository::Dependencies{env.serverBaseUrl, app.http(), env.clock,
                                           env.secureStore, env.preferences, env.lifecycle},
              // No push registration on this platform: unregistering completes at once.
              [](QString) -> QCoro::Task<> { co_return; },
              [&app]() -> QCoro::Task<> { co_await app.endSession(); });
      }),
      gazebos([&app, &env] {
          return std::make_unique<GazeboStore>(
              [&app] { return app.ownUserId(); }, [&app] { return app.activeWorkspaceId(); },
              app.gazebosApi(), [&app] { spawn(app.auth().revalidate(), "revalidate"); },
              app.realtime(), [&app] { return app.sessionToken(); }, env.clock,
              [](qint64 maxInclusive) {
                  // bounded() excludes its upper limit, so one is added to include it: for 5 it
                  // draws from bounded(6), which gives 0 to 5. A zero or negative limit gives 0
                  // without asking the generator.
                  return maxInclusive <= 0 ? 0
                                           : QRandomGenerator::global()->bounded(maxInclusive + 1);
              },
              &env.lifecycle);
      }),
      workspaces([&app, &env] {
          return std::make_unique<HttpWorkspacesApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      chatsApi([&app, &env] {
          return std::make_unique<HttpChatsApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      chats([&app, &env] {
          // The revalidation task is returned here, so the store can await it. The Gazebo store's
          // callback instead spawns it and goes on without the result.
          return std::make_unique<ChatListStore>(
              app.chatsApi(), [&app] { return app.auth().revalidate(); }, app.realtime(),
              [&app] { return app.sessionToken(); }, env.clock);
      }),
      reactions([] { return std::make_unique<ReactionCatalogue>(); }),
      serverConfigApi([&app, &env] {
          return std::make_unique<ServerConfigApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      serverConfig([this, &app, &env] {
          // The reaction catalogue is looked up when a list arrives, not when this store is made.
          return std::make_unique<ServerConfigStore>(
              serverConfigApi.get(),
              [&app](const QStringList &list) { app.reactions().adopt(list); }, env.preferences,
              env.serverBaseUrl.toString(), env.clock);
      }),
      uploads([&app, &env] {
          return std::make_unique<HttpUploadsApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      uploadsScope([&app] { return std::make_unique<UploadsScope>(app.uploads()); }),
      profileApi([&app, &env] {
          return std::make_unique<HttpProfileApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      profile([this, &app, &env] {
          // The uploader must exist before the store, which receives it by reference. It is
          // declared before the profile member in Services, so it is also destroyed after the
          // store that uses it.
          avatarUploads = std::make_unique<PlatformAvatarUploader>(
              app.uploads(), kUserAvatarPurpose, [&app] { return app.sessionToken(); },
              app.attachmentIntake().picker(), QtUploadTransport::factory(env.clock), env.clock);
          return std::make_unique<ProfileStore>(
              profileApi.get(), *avatarUploads, [&app] { return app.ownUserId(); }, app.realtime(),
              [&app] { return app.sessionToken(); },
              [&app] { spawn(app.auth().revalidate(), "revalidate"); });
      }),
      usersApi([&app, &env] {
          return std::make_unique<HttpUsersApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      directory([this, &app, &env] {
          return std::make_unique<UserDirectoryStore>(
              usersApi.get(), [&app] { spawn(app.auth().revalidate(), "revalidate"); },
              app.realtime(), [&app] { return app.sessionToken(); }, env.clock);
      }),
      workspaceAdminApi([&app, &env] {
          return std::make_unique<HttpWorkspaceAdminApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      workspaceAdmin([this, &app, &env] {
          return std::make_unique<WorkspaceAdminStore>(
              workspaceAdminApi.get(), [&app] { return app.sessionToken(); },
              [&app] { return app.ownUserId(); },
              [&app](std::optional<QString> reason) {
                  // The toast comes first because this is where the reason is known;
                  // revokeWorkspaceAccess receives none. The realtime connection's own revoke
                  // callback skips the toast, having no reason to pass.
                  app.announceWorkspaceGone(reason);
                  spawn(app.auth().revokeWorkspaceAccess(), "revoke workspace access");
              },
              [&app] { return app.auth().revalidate(); },
              [&app] { return app.auth().revalidate(); }, app.realtime(), env.clock);
      }),
      workspaceInvitesApi([&app, &env] {
          return std::make_unique<HttpWorkspaceInvitesApi>(env.serverBaseUrl, app.http(),
                                                           env.clock);
      }),
      workspaceInvites([this, &app, &env] {
          return std::make_unique<WorkspaceInvitesStore>(
              workspaceInvitesApi.get(), [&app] { return app.auth().revalidate(); },
              app.realtime(), [&app] { return app.sessionToken(); }, env.clock);
      }),
      soundStore([&env] { return std::make_unique<SharedPreferencesSoundStore>(env.preferences); }),
      soundSettings([this, &app] {
          // With no user known, the settings get an empty owner id rather than an absent value.
          return std::make_unique<SoundSettings>(
              [&app] { return app.ownUserId().value_or(QString()); }, soundStore.get());
      }),
      inFront([&env] { return std::make_unique<AppInFront>(env.lifecycle); }),
      sounds([&app, &env] {
          return std::make_unique<MessageSounds>(app.inFront(), env.soundOutput,
                                                 app.soundSettings(), env.clock);
      }),
      messages([&app, &env] {
          return std::make_unique<MessagesApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      attachments([&app, &env] {
          return std::make_unique<AttachmentDownloader>(env.serverBaseUrl, app.http(), env.clock);
      }),
      saver([&env] { return createAttachmentSaver(env.paths, env.clock); }),
      gifsApi([&app, &env] {
          return std::make_unique<HttpGifsApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      gifs([this, &app, &env] {
          return std::make_unique<GifStore>(
              gifsApi.get(), [&app] { return app.sessionToken(); },
              [&app] { spawn(app.auth().revalidate(), "revalidate"); }, env.clock);
      }),
      gifScope([&app] { return std::make_unique<GifScope>(&app.gifs()); }),
      typing([&app, &env] {
          return std::make_unique<TypingStore>(app.realtime(), [&app] { return app.ownUserId(); },
                                               env.clock);
      }),
      chatInvitesApi([&app, &env] {
          return std::make_unique<HttpChatInvitesApi>(env.serverBaseUrl, app.http(), env.clock);
      }),
      chatInviteInbox([this, &app, &env] {
          // The inbox asks ownWorkspaces() for the possible homes when it needs them, so the list
          // reflects the memberships of that moment. An accepted invite comes back through
          // adoptInvitedGroup, whose task the inbox can await.
          return std::make_unique<ChatInviteInbox>(
              chatInvitesApi.get(), [&app] { return app.sessionToken(); },
              [&app] { return app.ownWorkspaces(); },
              [&app](ChatInviteOutcome accepted) { return app.adoptInvitedGroup(accepted); },
              env.clock);
      }),
      inviteInbox([this, &app] {
          // Unlike a group invite, an accepted workspace invite goes straight to
          // adoptJoinedWorkspace, which enters the workspace even if it is already the active one.
          return std::make_unique<InviteInbox>(
              workspaceInvitesApi.get(), [&app] { return app.sessionToken(); },
              [&app](QString workspaceId) { return app.adoptJoinedWorkspace(workspaceId); });
      }),
      devicePresence([this, &app, &env] {
          // The host program tells the idle time and the power events when one runs the
          // application; otherwise the machine's own sources do, as far as they can.
          if (env.hostMessenger) {
              idleSource = createSystemIdleSource(env.hostMessenger);
              powerSource = createDesktopPowerSource(env.hostMessenger);
          } else {
              // The two sources fall back separately: an environment may supply only an idle
              // source and still get the default power source. Both are kept as members declared
              // before the controller, which holds them by reference and so must be destroyed
              // first.
              idleSource = env.newIdleSource ? env.newIdleSource()
                                             : std::make_unique<UnknownIdleSource>();
              powerSource = env.newPowerSource ? env.newPowerSource()
                                               : std::make_unique<DesktopPowerSource>();
          }
          return std::make_unique<DevicePresenceController>(app.realtime(), *idleSource,
                                                            *powerSource, env.lifecycle,
                                                            env.clock);
      }),
      inviteLinks(
          std::make_unique<InviteLinks>(env.incomingLinks, env.inviteWebDomain, env.clock)),
      audioBackend([this, &env] {
          // The first read of this backend settles which media hardware is used, through
          // mediaHardware(), so it must come after the constructor body has set up the media
          // client.
          return std::make_unique<LiveKitAudioDeviceBackend>(mediaHardware(env), permissions);
      }),
      audioDevices([this, &env] {
          return std::make_unique<AudioDeviceManager>(audioBackend.get(), env.clock);
      }),
      microphonePermission([this] {
          return std::make_unique<MicrophonePermissionController>(audioBackend.get());
      }),
      screenShareBackend([this, &env] {
          // Without a host, this backend and the call's foreground service share the one
          // UnservedMessenger, and whatever they send gets an empty reply.
          return std::make_unique<MethodChannelScreenShareBackend>(messenger(env));
      }),
      screenShare([this] { return std::make_unique<ScreenShareManager>(screenShareBackend.get()); }),
      foregroundService([this, &env] {
          return std::make_unique<PlatformGazeboCallForegroundService>(messenger(env));
      }),
      call([this, &app, &env] {
          // The environment's factory takes precedence, then LiveKit if there is a media client,
          // and otherwise a factory for unavailable rooms, so the controller can be made even
          // without media support. The controller takes the factory by reference, which is why it
          // is stored in a member declared before the call.
          if (env.newMediaRoomFactory)
              roomFactory = env.newMediaRoomFactory();
          else if (mediaClient)
              roomFactory = std::make_unique<LiveKitGazeboMediaRoomFactory>(*mediaClient, env.clock);
          else
              roomFactory = std::make_unique<UnavailableMediaRoomFactory>();
          // No diagnostic sink: the call's lines are discarded.
          return std::make_unique<GazeboCallController>(
              audioDevices.get(),
              [&app](QString gazeboId) -> QCoro::Task<GazeboTicket> {
                  // The token is copied into the coroutine's frame and so survives the await. The
                  // captured app, however, lives in the lambda object, which must therefore stay
                  // alive until the task ends. A ticket has to be returned, so a missing session
                  // is reported by throwing.
                  const std::optional<QString> token = app.sessionToken();
                  if (!token)
                      throw GazebosSessionInvalidException();
                  co_return co_await app.gazebosApi().ticket(gazeboId, *token);
              },
              foregroundService.get(),
              [&app](QString gazeboId) -> QCoro::Task<> {
                  // Leaving returns nothing, so without a session there is no request to make and
                  // the task just completes, where the ticket callback above throws.
                  const std::optional<QString> token = app.sessionToken();
                  if (!token)
                      co_return;
                  co_await app.gazebosApi().leave(gazeboId, *token);
              },
              [&app](const QString &gazeboId) {
                  // Takes the person out of the store's local picture of the Gazebo. Without a
                  // user id there is no participant to mark, and the step is skipped.
                  if (const std::optional<QString> userId = app.ownUserId())
                      app.gazebos().markLocalParticipantLeft(gazeboId, *userId);
              },
              [this]() { return microphonePermission.get().request(); }, *roomFactory,
              screenShare.get(), env.clock);
      }),
      recording([this, &app, &env] {
          return std::make_unique<GazeboRecordingController>(
              call.get(),
              [&app](QString gazeboId) -> QCoro::Task<GazeboActiveRecordingState> {
                  // As with the ticket, a state must be returned, so a missing session throws
                  // instead of passing for "no recording".
                  const std::optional<QString> token = app.sessionToken();
                  if (!token)
                      throw GazebosSessionInvalidException();
                  co_return co_await app.gazebosApi().activeRecording(gazeboId, *token);
              },
              env.clock);
      }),
      invitations([&app] {
          // Building this controller also reads the app's invitation call, while the session token
          // is fetched anew through the callback.
          return std::make_unique<GazeboInvitationController>(
              app.gazebosApi(), [&app] { return app.sessionToken(); }, app.invitationCall());
      })
{
    // Made in the body, before any lazy factory has run: the audio backend and the call both check
    // mediaClient on their first read and would settle on their fallbacks if it were still null.
    if (env.newMediaClient)
        mediaClient = env.newMediaClient();
    // Files the client made for an upload outlive a restart (an unsent upload resumes), so they
    // live beside the cache, not in the temporary folder the system may empty.
    const std::optional<QString> &base = env.paths.applicationSupport()
                                             ? env.paths.applicationSupport()
                                             : env.paths.temporary();
    // With a support folder of /data, the files go to /data/upload-staging; without one, the same
    // subfolder is made under the temporary folder. If neither is known, staging stays null, and
    // its users must check for that.
    if (base)
        staging = std::make_unique<AttachmentStagingFolder>(
            QDir(*base).filePath(QStringLiteral("upload-staging")), env.clock);
    // The channel is given the same incomingLinks object that inviteLinks was built with, so links
    // from the host join the others there.
    if (env.hostMessenger)
        linkChannel = std::make_unique<HostLinkChannel>(*env.hostMessenger, env.incomingLinks);
    // An empty path counts as no temporary folder, and clipboardCopies then stays null.
    if (const std::optional<QString> &temporary = env.paths.temporary();
        temporary && !temporary->isEmpty())
        clipboardCopies = std::make_unique<AttachmentStagingFolder>(
            PlatformAttachmentClipboard::folderIn(*temporary), env.clock);
    // The updater needs both a host to talk to over its channel and a feed address. If either is
    // missing the pointer stays null, so check it before use.
    if (env.hostMessenger && !env.updateFeedUrl.isEmpty()) {
        updater = std::make_unique<WindowsUpdater>(
            MethodChannel(kUpdaterChannel, *env.hostMessenger), env.updateFeedUrl,
            env.updatePublicKey, true, env.clock);
    }
}

} // namespace quillora
