#pragma once
// The services of the composition root, each made on its first read and never replaced. The
// factories hand every REST client the server origin and the one workspace-scoped HTTP client,
// and every store the root's accessors instead of values.

#include "app/root/gazebo_invitation_wiring.h"
#include "app/root/quillora_app.h"
#include "app/root/window_file_dialogs.h"
#include "core/net/workspace_scoped_client.h"
#include "core/platform/method_channel.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_intake.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/data/http_gifs_api.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/data/platform_avatar_uploader.h"
#include "features/attachments/presentation/gif_scope.h"
#include "features/attachments/presentation/uploads_scope.h"
#include "features/auth/data/auth_repository.h"
#include "features/cache/data/cache_database.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/data/http_chats_api.h"
#include "features/config/data/server_config_api.h"
#include "features/config/data/server_config_store.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_call_session_binding.h"
#include "features/gazebos/call/gazebo_recording_controller.h"
#include "features/gazebos/call/livekit_audio_device_backend.h"
#include "features/gazebos/call/media_client.h"
#include "features/gazebos/call/method_channel_screen_share_backend.h"
#include "features/gazebos/call/microphone_permission_controller.h"
#include "features/gazebos/call/permission_service.h"
#include "features/gazebos/call/platform_gazebo_call_foreground_service.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/http_gazebos_api.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "features/messages/data/background_delivery.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "features/notifications/data/app_in_front.h"
#include "features/notifications/data/message_sounds.h"
#include "features/notifications/data/shared_preferences_sound_store.h"
#include "features/notifications/data/sound_settings.h"
#include "features/realtime/data/ws_ticket_api.h"
#include "features/typing/data/typing_store.h"
#include "features/updates/data/windows_updater.h"
#include "features/users/data/desktop_presence_sources.h"
#include "features/users/data/device_presence_controller.h"
#include "features/users/data/http_profile_api.h"
#include "features/users/data/http_users_api.h"
#include "features/users/data/profile_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/workspace/data/http_chat_invites_api.h"
#include "features/workspace/data/http_workspace_admin_api.h"
#include "features/workspace/data/http_workspace_invites_api.h"
#include "features/workspace/data/host_link_channel.h"
#include "features/workspace/data/http_workspaces_api.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/data/invite_links.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "routing/app_router.h"

namespace quillora {

struct QuilloraApp::Services {
    Services(QuilloraApp &app, AppEnvironment &env);

    template<typename T>
    using L = Lazy<T>;

    // Plain values, in construction order; destroyed in reverse.
    L<WorkspaceScopedClient> http;
    L<HttpGazebosApi> gazebosApi;
    L<RealtimeConnection> realtime;
    L<AuthRepository> auth;
    L<GazeboStore> gazebos;
    L<HttpWorkspacesApi> workspaces;
    L<HttpChatsApi> chatsApi;
    L<ChatListStore> chats;
    L<ReactionCatalogue> reactions;
    L<ServerConfigApi> serverConfigApi;
    L<ServerConfigStore> serverConfig;
    L<HttpUploadsApi> uploads;
    L<UploadsScope> uploadsScope;
    // None when the platform gives no folder to keep it in.
    std::unique_ptr<AttachmentStagingFolder> staging;
    // The private folder of attachments copied to the clipboard; none without a temporary folder.
    std::unique_ptr<AttachmentStagingFolder> clipboardCopies;
    // The window's file dialog, once the entry hands it over; then the readers every chat's
    // upload tray shares (made on first use).
    WindowFileDialogs fileDialogs;
    std::unique_ptr<AttachmentIntake> intake;
    L<HttpProfileApi> profileApi;
    // The profile's avatar uploader ("user_avatar"), made with the profile store.
    std::unique_ptr<PlatformAvatarUploader> avatarUploads;
    L<ProfileStore> profile;
    L<HttpUsersApi> usersApi;
    L<UserDirectoryStore> directory;
    L<HttpWorkspaceAdminApi> workspaceAdminApi;
    L<WorkspaceAdminStore> workspaceAdmin;
    L<HttpWorkspaceInvitesApi> workspaceInvitesApi;
    L<WorkspaceInvitesStore> workspaceInvites;
    L<SharedPreferencesSoundStore> soundStore;
    L<SoundSettings> soundSettings;
    L<AppInFront> inFront;
    L<MessageSounds> sounds;
    L<MessagesApi> messages;
    L<AttachmentDownloader> attachments;
    L<IoAttachmentSaver> saver;
    L<HttpGifsApi> gifsApi;
    L<GifStore> gifs;
    L<GifScope> gifScope;
    L<TypingStore> typing;
    L<HttpChatInvitesApi> chatInvitesApi;
    L<ChatInviteInbox> chatInviteInbox;
    L<InviteInbox> inviteInbox;
    std::unique_ptr<SystemIdleSource> idleSource;
    std::unique_ptr<DesktopPowerSource> powerSource;
    L<DevicePresenceController> devicePresence;
    std::unique_ptr<InviteLinks> inviteLinks;
    // The host's channel of links handed over by a second start; none without a host.
    std::unique_ptr<HostLinkChannel> linkChannel;
    std::unique_ptr<WindowsUpdater> updater;
    std::unique_ptr<AppRouter> router;
    SharedTask<std::shared_ptr<CacheDatabase>> cache;

    // --- the call: made at start-up, in this order; each outlives what is made after it
    // The host's channels, or one that answers nothing when no host runs the application.
    std::unique_ptr<BinaryMessenger> unservedMessenger;
    std::unique_ptr<MediaClient> mediaClient;
    std::unique_ptr<MediaHardware> ownMediaHardware;
    DesktopPermissionService permissions;
    L<LiveKitAudioDeviceBackend> audioBackend;
    L<AudioDeviceManager> audioDevices;
    L<MicrophonePermissionController> microphonePermission;
    L<MethodChannelScreenShareBackend> screenShareBackend;
    L<ScreenShareManager> screenShare;
    L<PlatformGazeboCallForegroundService> foregroundService;
    std::unique_ptr<GazeboMediaRoomFactory> roomFactory;
    L<GazeboCallController> call;
    L<GazeboRecordingController> recording;
    std::unique_ptr<GazeboCallSessionBinding> callBinding;
    // Invitations: made on first use, over the call as the controller sees it.
    std::unique_ptr<GazeboInvitationCall> invitationCall;
    L<GazeboInvitationController> invitations;

    BinaryMessenger &messenger(AppEnvironment &env);
    MediaHardware &mediaHardware(AppEnvironment &env);
};

} // namespace quillora
