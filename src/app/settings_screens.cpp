/*
 * Builds the settings and bots view models over the root's services and parents each to the
 * caller's owner. The overview and bots panes receive callbacks that read the sign-in state and
 * other sources at the time of the call, and change signals from those sources make the pane
 * refresh. The notifications, password and account screens take their dependencies directly.
 * Window parts are checked before anything is created, so a null return leaves nothing to clean
 * up.
 */
#include "app/settings_screens.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/change_password_view_model.h"
#include "features/bots/presentation/bots_pane_view_model.h"
#include "features/home/presentation/home_view_model.h"
#include "features/home/presentation/info_pane_services.h"
#include "features/notifications/data/sound_settings.h"
#include "features/settings/presentation/account_menu.h"
#include "features/settings/presentation/notifications_page_view_model.h"
#include "features/settings/presentation/settings_pane_view_model.h"
#include "features/updates/data/windows_updater.h"
#include "features/users/data/profile_store.h"
#include "ui/theme/theme_controller.h"

#include <QPointer>

namespace quillora {

namespace {

const QString kSectionPage =
    QStringLiteral("qrc:/Quillora/features/settings/presentation/SettingsSectionPage.qml");

// Every request loads the same QML document: the `section` property selects the content, and the
// key is what tells two requests apart.
PageRequest sectionPage(const QString &section, const QString &key)
{
    PageRequest request;
    request.source = QUrl(kSectionPage);
    request.properties = {{QStringLiteral("section"), section}};
    request.key = key;
    return request;
}

} // namespace

SettingsScreens::SettingsScreens(QuilloraApp &root, AuthActions &actions)
    : m_root(root), m_actions(actions)
{
}

QObject *SettingsScreens::newPane(HomeViewModel *home, ThemeController *theme, QObject *owner)
{
    PageStack *pages = m_root.pages();
    if (!pages)
        return nullptr;
    AuthRepository *auth = &m_root.auth();
    ProfileStore *profile = &m_root.profile();
    // The home may be destroyed before the pane: the callbacks then report not compact and no
    // section, and ignore a selection.
    QPointer<HomeViewModel> shell(home);
    SettingsPaneViewModel::Services services;
    // Returns a copy, so the pane holds no pointer into a sign-in state that may change later.
    services.sessionContext = [auth]() -> std::optional<SessionContext> {
        const SessionContext *context = contextOf(auth->state());
        return context ? std::optional(*context) : std::nullopt;
    };
    services.profile = [profile] { return profile->profile(); };
    services.compact = [shell] { return shell && shell->compact(); };
    services.selected = [shell] {
        return shell ? shell->settingsSection() : std::optional<SettingsSection>();
    };
    services.select = [shell](SettingsSection section) {
        if (shell)
            shell->setSettingsSection(section);
    };
    // If `toName` gives "sound", the page gets section "sound" and key "settings-page-sound".
    services.sectionPage = [](SettingsSection section) {
        return sectionPage(toName(section), QStringLiteral("settings-page-") + toName(section));
    };
    // Has a key of its own, so it stays distinct from a "settings-page-workspace" request for the
    // same section.
    services.switcherPage = [] {
        return sectionPage(QStringLiteral("workspace"), QStringLiteral("workspace-switcher-page"));
    };
    services.pages = pages;
    services.updater = m_root.updater();
    services.theme = theme;
    auto *pane = new SettingsPaneViewModel(std::move(services), owner);
    // The raw capture is sound because the pane is also the context object of each connection
    // below: Qt drops them when it is destroyed.
    const auto refresh = [pane] { pane->refresh(); };
    QObject::connect(auth, &AuthRepository::changed, pane, refresh);
    QObject::connect(profile, &ProfileStore::changed, pane, refresh);
    if (home)
        QObject::connect(home, &HomeViewModel::changed, pane, refresh);
    if (WindowsUpdater *updater = m_root.updater())
        QObject::connect(updater, &WindowsUpdater::startedChanged, pane, refresh);
    if (theme)
        QObject::connect(theme, &ThemeController::changed, pane, refresh);
    // The header shows the profile as soon as it is read.
    if (profile->phase() == ProfilePhase::idle)
        spawn(profile->load(), "settings profile");
    return pane;
}

QObject *SettingsScreens::newNotifications(QObject *owner)
{
    Overlays *overlays = m_root.overlays();
    if (!overlays)
        return nullptr;
    return new NotificationsPageViewModel(&m_root.soundSettings(), *overlays, owner);
}

QObject *SettingsScreens::newChangePassword(QObject *owner)
{
    Overlays *overlays = m_root.overlays();
    if (!overlays)
        return nullptr;
    return new ChangePasswordViewModel(m_actions, *overlays, owner);
}

QObject *SettingsScreens::newAccountMenu(QObject *owner)
{
    Overlays *overlays = m_root.overlays();
    if (!overlays)
        return nullptr;
    return new AccountMenu(m_root.auth(), *overlays, owner);
}

QObject *SettingsScreens::newBotsPane(QObject *owner)
{
    Overlays *overlays = m_root.overlays();
    PageStack *pages = m_root.pages();
    if (!overlays || !pages)
        return nullptr;
    // The callbacks capture the root and the repository, not this object, so the pane does not
    // depend on its lifetime.
    QuilloraApp *root = &m_root;
    AuthRepository *auth = &m_root.auth();
    BotsPaneViewModel::Services services;
    // On the configured server, as every other client: the token and the keys never go to
    // another origin.
    services.newClient = root->infoPaneServices(*overlays, *pages).newBotsClient;
    // Asked for at each call, so a renewed token is picked up without making a new pane.
    services.token = [root] { return root->sessionToken(); };
    // The confirmed context's workspace wins; a missing or empty id falls back to the stored
    // account, but only while a session is held. With an empty context id and a stored "w7", the
    // key is "w7" with a session and nullopt without one.
    services.workspaceKey = [auth]() -> std::optional<QString> {
        if (const SessionContext *context = contextOf(auth->state());
            context && !context->workspace.id.isEmpty())
            return context->workspace.id;
        if (sessionOf(auth->state()) && auth->storedAccount())
            return auth->storedAccount()->workspaceId;
        return std::nullopt;
    };
    auto *pane = new BotsPaneViewModel(std::move(services), *overlays, owner);
    QObject::connect(auth, &AuthRepository::changed, pane, &BotsPaneViewModel::refresh);
    return pane;
}

} // namespace quillora
