/*
 * Gives QML the services of the current root and builds the models its pages show. setRoot swaps
 * the root and rebuilds the screen helpers made from it; the getters then read from the root, and
 * most of the creating methods forward to a helper, passing on the owner the caller names. Without
 * a root the getters answer null, an empty string or 0, so pages can bind before one is set.
 * rootChanged and authChanged tell listeners to read the values again.
 */
#include "app/app_scope.h"

#include "app/gazebo_screens.h"
#include "app/root/quillora_app.h"
#include "app/settings_screens.h"
#include "app/group_screens.h"
#include "app/people_screens.h"
#include "app/chat_screens.h"
#include "features/attachments/presentation/qml_types/attachment_views.h"
#include "features/chats/presentation/chat_invite_offer_model.h"
#include "app/call_screens.h"
#include "app/workspace_screens.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/theme/theme_controller.h"
#include "features/workspace/presentation/invite_offer_model.h"
#include "core/async/spawn.h"
#include "ui/kit/qml_types/engine_instance.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/uploads_scope.h"
#include "features/auth/data/auth_repository.h"
#include "features/home/presentation/home_view_model.h"
#include "features/home/presentation/info_pane_services.h"
#include "features/home/presentation/info_panes.h"
#include "features/auth/presentation/login_view_model.h"
#include "features/auth/presentation/repository_auth_actions.h"
#include "features/chats/presentation/chat_list_model.h"
#include "features/attachments/presentation/gif_scope.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_recording_controller.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "features/users/data/profile_store.h"
#include "features/users/data/user_directory_store.h"
#include "routing/app_router.h"

#include <QQmlEngine>

namespace quillora {

AppScope::AppScope(QObject *parent) : QObject(parent) {}

// Defined here, where the helper classes held by unique_ptr are complete types, as deleting them
// requires.
AppScope::~AppScope() = default;

AppScope *AppScope::forEngine(QQmlEngine &engine)
{
    return engineInstance<AppScope>(engine, "_quillora_app");
}

// Goes through forEngine, so QML and C++ callers reach the scope by the same lookup.
AppScope *AppScope::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return forEngine(*qmlEngine);
}

// May be called again with another root, or with null to let go of the current one; both cases
// drop all helpers first.
void AppScope::setRoot(QuilloraApp *root, ChatListModel *chatList)
{
    // Cut before the root changes, so that a sign-in change in the previous root no longer reaches
    // listeners of this scope.
    disconnect(m_authConnection);
    m_root = root;
    m_chatList = chatList;
    // Dropped users first: the settings screens were built on the auth actions, and the call
    // screens on the gazebo screens' call invites, so each goes before what it was given.
    m_settingsScreens.reset();
    m_authActions.reset();
    m_workspaceScreens.reset();
    m_callScreens.reset();
    m_gazeboScreens.reset();
    m_chatScreens.reset();
    if (root) {
        // Created before the settings screens, which are handed a reference to it.
        m_authActions = std::make_unique<RepositoryAuthActions>(root->auth());
        m_workspaceScreens = std::make_unique<WorkspaceScreens>(*root);
        m_settingsScreens = std::make_unique<SettingsScreens>(*root, *m_authActions);
        // Must come before the call screens, whose constructor argument is read from this helper.
        m_gazeboScreens = std::make_unique<GazeboScreens>(*root);
        m_callScreens = std::make_unique<CallScreens>(*root, m_gazeboScreens->callInvites());
        m_chatScreens = std::make_unique<ChatScreens>(*root);
    }
    // The connection is kept so that the next setRoot can cut exactly this one.
    if (root)
        m_authConnection =
            connect(&root->auth(), &AuthRepository::changed, this, &AppScope::authChanged);
    // Emitted last, and for a null root too, so listeners that read back at once find the root and
    // its helpers already in step.
    emit rootChanged();
    emit authChanged();
}

void AppScope::setAttachments(AttachmentsScope *scope)
{
    m_attachments = scope;
    // A new attachments scope is announced as a root change, so whoever listens for the root reads
    // attachments() again.
    emit rootChanged();
}

QObject *AppScope::attachments() const
{
    return m_attachments.data();
}

QObject *AppScope::uploads() const
{
    // Needs a mounted root, not just a root. The recording, call, GIF, gazebo, invitation, audio
    // device and screen share getters keep the same condition, while router, directory and profile
    // need only the root.
    return m_root && m_root->isMounted() ? &m_root->uploadsScope() : nullptr;
}

AppRouter *AppScope::router() const
{
    return m_root ? &m_root->router() : nullptr;
}

int AppScope::authStatus() const
{
    // The status is passed on as its plain integer; 0 is also the answer without a root.
    return m_root ? static_cast<int>(m_root->auth().status()) : 0;
}

QString AppScope::workspaceName() const
{
    if (!m_root)
        return {};
    // There may be no session context in the current auth state, in which case the name is empty,
    // as it is for a workspace without a name.
    const SessionContext *context = contextOf(m_root->auth().state());
    return context ? context->workspace.name.value_or(QString()) : QString();
}

QString AppScope::userName() const
{
    if (!m_root)
        return {};
    const SessionContext *context = contextOf(m_root->auth().state());
    // Falls back to the email only when the display name is absent; one that is present but empty
    // is returned as it is. With neither, the result is empty.
    return context ? context->user.displayName.value_or(context->user.email.value_or(QString()))
                   : QString();
}

QObject *AppScope::directory() const
{
    return m_root ? &m_root->directory() : nullptr;
}

QObject *AppScope::recording() const
{
    return m_root && m_root->isMounted() ? &m_root->recording() : nullptr;
}

GazeboCallController *AppScope::call() const
{
    return m_root && m_root->isMounted() ? &m_root->call() : nullptr;
}

GifScope *AppScope::gifs() const
{
    return m_root && m_root->isMounted() ? &m_root->gifScope() : nullptr;
}

QObject *AppScope::gazebos() const
{
    return m_root && m_root->isMounted() ? &m_root->gazebos() : nullptr;
}

QObject *AppScope::invitations() const
{
    return m_root && m_root->isMounted() ? &m_root->invitations() : nullptr;
}

AudioDeviceManager *AppScope::audioDevices() const
{
    return m_root && m_root->isMounted() ? &m_root->audioDevices() : nullptr;
}

ScreenShareManager *AppScope::screenShare() const
{
    return m_root && m_root->isMounted() ? &m_root->screenShare() : nullptr;
}

void AppScope::signOut()
{
    if (m_root)
        spawn(m_root->auth().signOut(), "sign out");
}

LoginViewModel *AppScope::newLogin(QObject *owner)
{
    if (!m_root || !m_authActions)
        return nullptr;
    // The parent gives the page the ownership; QML does not collect it.
    auto *login = new LoginViewModel(*m_authActions, m_root->clock(), owner);
    // A problem already noted by the scope is put on the new page before it is returned, so the
    // page opens with the message.
    if (!m_serverProblem.isEmpty())
        login->showFailure(m_serverProblem);
    return login;
}

HomeViewModel *AppScope::newHome(QObject *owner)
{
    // The overlays and pages are dereferenced for the services below and can be null while a root
    // is set, so the caller must be ready for a null home.
    if (!m_root || !m_root->overlays() || !m_root->pages())
        return nullptr;
    HomeServices services = m_root->homeServices(*m_root->overlays(), *m_root->pages());
    // Messages copy their files through the window's attachment services.
    services.attachments = m_attachments;
    if (m_gazeboScreens) {
        // Invitation cards in conversations accept through the gazebo screens' accept flow.
        GazeboScreens *screens = m_gazeboScreens.get();
        // This callback and the two below hold a plain pointer to the gazebo screens. setRoot
        // destroys those screens, so a home built here must not use the callbacks after the root
        // has been replaced.
        services.invitationProgress = [screens](GazeboInvitationCardInputs inputs) {
            return screens->invitationCardInputs(std::move(inputs));
        };
        services.acceptInvitation = [screens](const GazeboInvitationMessage &invitation) {
            screens->accept(invitation);
        };
        services.invitations = &m_root->invitations();
        // A recording summary card opens the recording history on that session, summary first.
        services.openRecordingSummary = [screens](const QString &gazeboId,
                                                  const QString &sessionId) {
            screens->openRecordings(gazeboId, sessionId, true);
        };
    }
    // The services are moved into the home, so every field has to be filled in above this line.
    auto *home = new HomeViewModel(std::move(services), owner);
    // The screens learn of the home before homeCreated goes out, so listeners receive one that is
    // already wired to them.
    if (m_gazeboScreens)
        m_gazeboScreens->setHome(home);
    emit homeCreated(home);
    return home;
}

} // namespace quillora

namespace quillora {

QObject *AppScope::newInfoPane(HomeViewModel *home, const QString &chatId, QObject *owner)
{
    if (!m_root || !home || !m_root->overlays() || !m_root->pages())
        return nullptr;
    // The pane is built from the chat's row in the home's list; a chat without a row there gets no
    // pane.
    const ChatListItemPtr row = home->rowOf(chatId);
    if (!row)
        return nullptr;
    // The namespace is needed: inside this method the plain name finds the member function and
    // hides the free one.
    return quillora::newInfoPane(m_root->infoPaneServices(*m_root->overlays(), *m_root->pages()),
                                 *home, *row, owner);
}

QObject *AppScope::newWorkspaceMembers(QObject *owner, bool inPane)
{
    return m_root && m_workspaceScreens ? m_workspaceScreens->newMembers(owner, inPane) : nullptr;
}

QObject *AppScope::newWorkspaceSwitcher(QObject *owner)
{
    return m_root && m_workspaceScreens ? m_workspaceScreens->newSwitcher(owner) : nullptr;
}

QObject *AppScope::newOnboarding(QObject *owner)
{
    return m_root && m_workspaceScreens ? m_workspaceScreens->newOnboarding(owner) : nullptr;
}

QObject *AppScope::newWorkspaceCreation(QObject *owner)
{
    return m_root && m_workspaceScreens ? m_workspaceScreens->newCreation(owner) : nullptr;
}

QObject *AppScope::profile() const
{
    return m_root ? &m_root->profile() : nullptr;
}

QObject *AppScope::newProfile(QObject *owner)
{
    // Built by a free function straight from the root, so there is no helper for setRoot to
    // rebuild.
    return m_root ? newProfileScreen(*m_root, owner) : nullptr;
}

QObject *AppScope::newDirectChatInfo(QObject *pane, QObject *owner)
{
    // The attachments scope is set separately from the root, so it may be null here even when the
    // root is not.
    return m_root ? newDirectChatInfoScreen(*m_root, pane, m_attachments.data(), owner) : nullptr;
}

QObject *AppScope::newGroupInfo(QObject *pane, QObject *owner)
{
    return m_root ? newGroupInfoScreen(*m_root, pane, m_attachments.data(), owner) : nullptr;
}

QObject *AppScope::inviteOffer() const
{
    return m_root && m_workspaceScreens ? m_workspaceScreens->inviteOffer() : nullptr;
}

QObject *AppScope::newSettingsPane(HomeViewModel *home, QObject *owner)
{
    if (!m_settingsScreens)
        return nullptr;
    // The appearance choice is the window's theme controller.
    ThemeController *theme = nullptr;
    // qmlEngine answers null for an object not tied to an engine. The theme then stays null, as it
    // does when the controller is of another type, and the pane is still created.
    if (QQmlEngine *engine = qmlEngine(this))
        theme = qobject_cast<ThemeController *>(AppTheme::forEngine(*engine)->controller());
    return m_settingsScreens->newPane(home, theme, owner);
}

QObject *AppScope::newNotificationsPage(QObject *owner)
{
    // Testing the helper is enough: setRoot creates it only together with a root and drops it when
    // given null. The other settings pages rely on the same rule.
    return m_settingsScreens ? m_settingsScreens->newNotifications(owner) : nullptr;
}

QObject *AppScope::newChangePassword(QObject *owner)
{
    return m_settingsScreens ? m_settingsScreens->newChangePassword(owner) : nullptr;
}

QObject *AppScope::newAccountMenu(QObject *owner)
{
    return m_settingsScreens ? m_settingsScreens->newAccountMenu(owner) : nullptr;
}

QObject *AppScope::newBotsPane(QObject *owner)
{
    return m_settingsScreens ? m_settingsScreens->newBotsPane(owner) : nullptr;
}

QObject *AppScope::newCallScreen(QObject *owner, bool embedded)
{
    return m_root && m_callScreens ? m_callScreens->newCallScreen(owner, embedded) : nullptr;
}

QObject *AppScope::newMiniCall(QObject *owner, HomeViewModel *home)
{
    return m_root && m_callScreens ? m_callScreens->newMiniCall(owner, home) : nullptr;
}

} // namespace quillora

namespace quillora {

QObject *AppScope::newGazebosScreen(HomeViewModel *home, QObject *owner, bool besideCall)
{
    return m_root && m_gazeboScreens ? m_gazeboScreens->newGazebosScreen(home, owner, besideCall)
                                     : nullptr;
}

QObject *AppScope::newGazeboInviteSheet(QObject *owner, const QStringList &excludedUserIds)
{
    return m_root && m_gazeboScreens ? m_gazeboScreens->newInviteSheet(owner, excludedUserIds)
                                     : nullptr;
}

QObject *AppScope::newGroupGazeboRecordings(QObject *owner, const QString &chatId, bool canManage)
{
    return m_root && m_gazeboScreens
               ? m_gazeboScreens->newGroupRecordings(owner, chatId, canManage)
               : nullptr;
}

bool AppScope::openGazeboRecordings(const QString &gazeboId, const QString &sessionId,
                                    bool showSummary)
{
    if (!m_root || !m_gazeboScreens)
        return false;
    // An empty session id stands for no particular session and becomes nullopt: "" asks for the
    // gazebo's recordings as a whole, "s1" for that session. The result is the screens' own
    // answer, so false can also come from them.
    return m_gazeboScreens->openRecordings(
        gazeboId, sessionId.isEmpty() ? std::nullopt : std::optional(sessionId), showSummary);
}

QObject *AppScope::newAttachmentPane(QObject *store, const QString &category, QObject *owner)
{
    if (!m_root || !m_chatScreens)
        return nullptr;
    // Without an engine the attachment views are passed as null, and the pane is still requested.
    QQmlEngine *engine = qmlEngine(this);
    return m_chatScreens->newAttachmentPane(store, category, m_attachments.data(),
                                            engine ? AttachmentViews::forEngine(*engine) : nullptr,
                                            owner);
}

QObject *AppScope::newGroupThreadsTab(QObject *store, QObject *owner)
{
    return m_root && m_chatScreens ? m_chatScreens->newGroupThreadsTab(store, owner) : nullptr;
}

QObject *AppScope::newNewChat(QObject *owner)
{
    return m_root && m_chatScreens ? m_chatScreens->newNewChat(owner) : nullptr;
}

QObject *AppScope::newArchive(HomeViewModel *home, QObject *owner)
{
    return m_root && m_chatScreens ? m_chatScreens->newArchive(home, owner) : nullptr;
}

QObject *AppScope::newAttachmentsScreen(QObject *pane, QObject *owner)
{
    return m_root && m_chatScreens ? m_chatScreens->newAttachmentsScreen(pane, owner) : nullptr;
}

QObject *AppScope::chatInviteOffer() const
{
    // The cast to QObject needs the model's complete type, which is why its header is included
    // above.
    return m_root && m_chatScreens ? static_cast<QObject *>(m_chatScreens->chatInviteOffer())
                                   : nullptr;
}

} // namespace quillora

#include "moc_app_scope.cpp"
