#pragma once
// The QML singleton `App`: what screens reach of the composition root. The router (its
// location and page), the sign-in state, the chat list rows, the people directory, the
// recording of the running call, the gazebos and invitations, and the sign-in screen's model.
// One instance per engine; the entry hands it the root before QML loads.

#include "features/chats/presentation/chat_list_model.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillora {

class AppRouter;
class AttachmentsScope;
class AudioDeviceManager;
class GazeboCallController;
class GazeboScreens;
class GifScope;
class GazeboRecordingController;
class ScreenShareManager;
class AuthActions;
class CallScreens;
class ChatScreens;
class HomeViewModel;
class LoginViewModel;
class QuilloraApp;
class SettingsScreens;
class WorkspaceScreens;

class AppScope : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("routing/app_router.h")
    Q_MOC_INCLUDE("features/auth/presentation/login_view_model.h")
    Q_MOC_INCLUDE("features/home/presentation/home_view_model.h")
    Q_MOC_INCLUDE("features/gazebos/call/audio_device_manager.h")
    Q_MOC_INCLUDE("features/gazebos/call/gazebo_call_controller.h")
    Q_MOC_INCLUDE("features/gazebos/call/gazebo_recording_controller.h")
    Q_MOC_INCLUDE("features/gazebos/call/screen_share_manager.h")
    Q_MOC_INCLUDE("features/attachments/presentation/gif_scope.h")
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(quillora::AppRouter *router READ router NOTIFY rootChanged)
    Q_PROPERTY(quillora::ChatListModel *chatList READ chatList NOTIFY rootChanged)
    Q_PROPERTY(int authStatus READ authStatus NOTIFY authChanged)
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY authChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY authChanged)
    // The workspace's people (a UserDirectoryStore); null without a root.
    Q_PROPERTY(QObject *directory READ directory NOTIFY rootChanged)
    // The recording of the running call (a GazeboRecordingSource); null until the root is made.
    Q_PROPERTY(QObject *recording READ recording NOTIFY rootChanged)
    // The workspace's gazebos (a GazeboStore) and the invitations sent and accepted (a
    // GazeboInvitationController); null until the root is made.
    Q_PROPERTY(QObject *gazebos READ gazebos NOTIFY rootChanged)
    Q_PROPERTY(QObject *invitations READ invitations NOTIFY rootChanged)
    // The call and its device managers; null until the root is made.
    Q_PROPERTY(quillora::GazeboCallController *call READ call NOTIFY rootChanged)
    Q_PROPERTY(quillora::AudioDeviceManager *audioDevices READ audioDevices NOTIFY rootChanged)
    Q_PROPERTY(quillora::ScreenShareManager *screenShare READ screenShare NOTIFY rootChanged)
    // The offer of a workspace invite link over the window (an InviteOfferModel); null without
    // a root.
    Q_PROPERTY(QObject *inviteOffer READ inviteOffer NOTIFY rootChanged)
    // The offer of a group invite link (a ChatInviteOfferModel); null without a root.
    Q_PROPERTY(QObject *chatInviteOffer READ chatInviteOffer NOTIFY rootChanged)
    // The attachments scope (downloader, saver, clipboard, the session's token) and the uploads
    // scope; null when none is provided, and controls then say "Файл недоступен" without asking.
    Q_PROPERTY(QObject *attachments READ attachments NOTIFY rootChanged)
    Q_PROPERTY(QObject *uploads READ uploads NOTIFY rootChanged)
    // GIF search and its picker (a GifScope); null without a root. The composer offers its GIF
    // button only when it is there.
    Q_PROPERTY(quillora::GifScope *gifs READ gifs NOTIFY rootChanged)
    // The signed-in person's own profile (a ProfileStore); null without a root.
    Q_PROPERTY(QObject *profile READ profile NOTIFY rootChanged)
public:
    explicit AppScope(QObject *parent);
    ~AppScope() override;
    static AppScope *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static AppScope *forEngine(QQmlEngine &engine);

    // The root and the chat rows it shows; both outlive the engine.
    void setRoot(QuilloraApp *root, ChatListModel *chatList);
    // The window's attachments scope; it outlives the engine.
    void setAttachments(AttachmentsScope *scope);
    // Why the configured server address may not be used (empty when it may): every sign-in
    // screen shows it from the start.
    void setServerProblem(const QString &problem) { m_serverProblem = problem; }

    AppRouter *router() const;
    ChatListModel *chatList() const { return m_chatList; }
    int authStatus() const;
    QString workspaceName() const;
    QString userName() const;
    QObject *directory() const;
    QObject *recording() const;
    GazeboCallController *call() const;
    AudioDeviceManager *audioDevices() const;
    ScreenShareManager *screenShare() const;
    QObject *attachments() const;
    QObject *uploads() const;
    GifScope *gifs() const;
    QObject *gazebos() const;
    QObject *invitations() const;
    // The gazebo screens' maker (the call screen's invites, the accept flow); null without a
    // root.
    GazeboScreens *gazeboScreens() const { return m_gazeboScreens.get(); }
    QObject *profile() const;

    Q_INVOKABLE void signOut();
    // A new model of the sign-in screen over the root's sign-in state, owned by `owner` (the
    // page that shows it) and gone with it, so every showing starts with empty inputs. Null
    // without a root.
    Q_INVOKABLE quillora::LoginViewModel *newLogin(QObject *owner);
    // A new model of the signed-in home over the root's services, owned by `owner` (the page
    // that shows it) and gone with it. Null without a root, or without the window's overlays
    // and page stack.
    Q_INVOKABLE quillora::HomeViewModel *newHome(QObject *owner);
    // The information pane model of a chat the home shows (a GroupInfoPaneViewModel or a
    // DirectInfoPaneViewModel), already shown, owned by `owner` (the pane) and ended with it.
    // Null without a root, or when the home does not know the chat.
    Q_INVOKABLE QObject *newInfoPane(quillora::HomeViewModel *home, const QString &chatId,
                                     QObject *owner);
    // The workspace screens' models, owned by `owner` and gone with it; null without a root or
    // without the window's overlays.
    Q_INVOKABLE QObject *newWorkspaceMembers(QObject *owner, bool inPane = false);
    Q_INVOKABLE QObject *newWorkspaceSwitcher(QObject *owner);
    Q_INVOKABLE QObject *newOnboarding(QObject *owner);
    Q_INVOKABLE QObject *newWorkspaceCreation(QObject *owner);
    // The settings section's models (the overview over the home, the notifications page, the
    // change-password screen, the account menu) and the bots pane's, owned by `owner` and gone
    // with it; null without a root or without the window's overlays.
    Q_INVOKABLE QObject *newSettingsPane(quillora::HomeViewModel *home, QObject *owner);
    Q_INVOKABLE QObject *newNotificationsPage(QObject *owner);
    Q_INVOKABLE QObject *newChangePassword(QObject *owner);
    Q_INVOKABLE QObject *newAccountMenu(QObject *owner);
    Q_INVOKABLE QObject *newBotsPane(QObject *owner);
    QObject *inviteOffer() const;
    // The gazebos list of `home` (a GazebosScreenModel), owned by `owner`: `besideCall` for the
    // wide layout's list next to the call pane, else the compact calls section or a page. Null
    // without a root or the window's overlays and page stack.
    Q_INVOKABLE QObject *newGazebosScreen(quillora::HomeViewModel *home, QObject *owner,
                                          bool besideCall);
    // The model of an invite sheet (a GazeboInviteSheetModel) without the people of
    // `excludedUserIds`, owned by `owner`; null without a root.
    Q_INVOKABLE QObject *newGazeboInviteSheet(QObject *owner, const QStringList &excludedUserIds);
    // The recordings tab of a group chat (a GroupGazeboRecordingsModel), owned by `owner`; a
    // row opens the recording history on its session. `canManage`: the group capability to
    // manage its gazebo. Null without a root or the window's overlays and page stack.
    Q_INVOKABLE QObject *newGroupGazeboRecordings(QObject *owner, const QString &chatId,
                                                  bool canManage);
    // The recording history of a gazebo as a page over the window, on `sessionId` when it is
    // not empty (the summary tab first with `showSummary`), as a recording's summary card opens
    // it. False when nothing opened (no root, or an id no request path can carry).
    Q_INVOKABLE bool openGazeboRecordings(const QString &gazeboId, const QString &sessionId,
                                          bool showSummary);
    // The own profile screen's model (a ProfileScreenModel), bound to the profile store and
    // owned by `owner`; null without a root or without the window's overlays and page stack.
    Q_INVOKABLE QObject *newProfile(QObject *owner);
    // The direct chat's information screen's model (a DirectChatInfoModel) over `pane` (the
    // home's DirectInfoPaneViewModel), owned by `owner`; null without a root or such a pane.
    Q_INVOKABLE QObject *newDirectChatInfo(QObject *pane, QObject *owner);
    // The group information screen's model (a GroupInfoViewModel) over `pane` (the home's
    // GroupInfoPaneViewModel), owned by `owner`; null without a root or such a pane.
    Q_INVOKABLE QObject *newGroupInfo(QObject *pane, QObject *owner);
    // The call screen's model (a GazeboCallScreenModel: the page, or with `embedded` the wide
    // layout's pane) and the home's mini call card (a GazeboMiniCallOverlayModel), owned by
    // `owner`; null without a root or the window's overlays.
    Q_INVOKABLE QObject *newCallScreen(QObject *owner, bool embedded);
    Q_INVOKABLE QObject *newMiniCall(QObject *owner, quillora::HomeViewModel *home);
    // A chat's attachment pane (a ChatAttachmentPaneViewModel over `store`, a
    // ChatAttachmentStore, for "media" or "files") and a group's threads tab (a
    // GroupThreadsTabViewModel over a GroupThreadsStore), owned by `owner`; null without a root.
    Q_INVOKABLE QObject *newAttachmentPane(QObject *store, const QString &category, QObject *owner);
    Q_INVOKABLE QObject *newGroupThreadsTab(QObject *store, QObject *owner);
    // The new chat screen's model (a NewChatViewModel), the archive screen's over `home` (an
    // ArchiveViewModel) and the attachments page's over a group information pane (a
    // ChatAttachmentsScreenModel), owned by `owner`; null without a root.
    Q_INVOKABLE QObject *newNewChat(QObject *owner);
    Q_INVOKABLE QObject *newArchive(quillora::HomeViewModel *home, QObject *owner);
    Q_INVOKABLE QObject *newAttachmentsScreen(QObject *pane, QObject *owner);
    QObject *chatInviteOffer() const;

signals:
    void rootChanged();
    void authChanged();
    // A page made a home model (`newHome`): the launcher's `--open` acts on it.
    void homeCreated(quillora::HomeViewModel *home);

private:
    QPointer<QuilloraApp> m_root;
    QPointer<ChatListModel> m_chatList;
    QPointer<AttachmentsScope> m_attachments;
    QString m_serverProblem;
    QMetaObject::Connection m_authConnection;
    std::unique_ptr<AuthActions> m_authActions;
    std::unique_ptr<WorkspaceScreens> m_workspaceScreens;
    std::unique_ptr<SettingsScreens> m_settingsScreens;
    std::unique_ptr<GazeboScreens> m_gazeboScreens;
    std::unique_ptr<CallScreens> m_callScreens;
    std::unique_ptr<ChatScreens> m_chatScreens;
};

} // namespace quillora
