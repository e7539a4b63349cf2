/*
 * Gathers what the settings overview shows and routes its taps. Session, workspace and header are
 * snapshots taken by refresh, while the layout, selection, updater and theme are asked through the
 * services at each read. Both kinds reach the view through the one changed signal, so a change in
 * a service becomes visible only when something here emits it. Most services may be absent, and
 * the code then falls back to a neutral value or does nothing.
 */
#include "features/settings/presentation/settings_pane_view_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/updates/data/windows_updater.h"
#include "features/workspace/presentation/workspace_labels.h"
#include "ui/theme/theme_controller.h"

namespace quillora {

SettingsHeader settingsHeader(const std::optional<WorkspaceUser> &profile,
                              const SessionContext *context)
{
    SettingsHeader header;
    // The profile's name wins whenever it carries one, an empty one included.
    std::optional<QString> name = profile ? profile->displayName : std::nullopt;
    // The session's name is used only when the profile has none at all. A profile name of ""
    // beside a session name of "Anna" therefore ends as the placeholder below, not as "Anna".
    if (!profile || !profile->displayName)
        name = context ? context->user.displayName : std::nullopt;
    header.name = trimUnicode(name.value_or(QString()));
    // Tested after trimming, so a name made only of blanks gets the placeholder too.
    if (header.name.isEmpty())
        header.name = settings_texts::kNoName;
    if (profile && profile->jobTitle)
        header.jobTitle = trimUnicode(*profile->jobTitle);
    std::optional<QString> email = profile ? profile->email : std::nullopt;
    // As with the name, an empty e-mail in the profile still hides the session's one.
    if (!email && context)
        email = context->user.email;
    header.email = trimUnicode(email.value_or(QString()));
    if (profile && profile->avatarUrl && !profile->avatarUrl->isEmpty()) {
        header.avatarUrl = *profile->avatarUrl;
        header.avatarTitle = profile->title();
    }
    // The initials come from the session's user even when the name was taken from the profile. A
    // missing session and empty initials both give "?".
    header.initials = context ? context->user.initials() : QStringLiteral("?");
    if (header.initials.isEmpty())
        header.initials = QStringLiteral("?");
    return header;
}

QString workspaceRoleText(const std::optional<QString> &role)
{
    if (!role)
        return QStringLiteral("Рабочее пространство");
    if (*role == QLatin1String("owner"))
        return QStringLiteral("Владелец");
    if (*role == QLatin1String("admin"))
        return QStringLiteral("Администратор");
    if (*role == QLatin1String("member"))
        return QStringLiteral("Участник");
    if (*role == QLatin1String("guest"))
        return QStringLiteral("Гость");
    return *role;
}

SettingsPaneViewModel::SettingsPaneViewModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    refresh();
}

void SettingsPaneViewModel::refresh()
{
    m_context = m_services.sessionContext ? m_services.sessionContext() : std::nullopt;
    const std::optional<WorkspaceUser> profile =
        m_services.profile ? m_services.profile() : std::nullopt;
    // The pointer refers to the stored snapshot and is used only during this call, since the
    // header keeps its own copies.
    m_header = settingsHeader(profile, m_context ? &*m_context : nullptr);
    // The appearance page slides in only over the compact overview.
    if (!compact())
        m_appearanceOpen = false;
    emit changed();
}

QString SettingsPaneViewModel::workspaceInitialText() const
{
    return workspaceInitial(m_context ? m_context->workspace.name : std::nullopt,
                            settings_texts::kNoWorkspaceInitial);
}

QString SettingsPaneViewModel::workspaceName() const
{
    return workspaceTitle(m_context ? m_context->workspace.name : std::nullopt,
                          settings_texts::kNoWorkspaceName);
}

QString SettingsPaneViewModel::workspaceRole() const
{
    return workspaceRoleText(m_context ? std::optional(m_context->role) : std::nullopt);
}

bool SettingsPaneViewModel::showsUpdates() const
{
    return m_services.updater && m_services.updater->started();
}

std::optional<SettingsSection> SettingsPaneViewModel::selectedSection() const
{
    // The compact layout has no selection to highlight, whatever section the home still remembers.
    if (compact() || !m_services.selected)
        return std::nullopt;
    return m_services.selected();
}

QString SettingsPaneViewModel::selectedSectionName() const
{
    const std::optional<SettingsSection> section = selectedSection();
    return section ? toName(*section) : QString();
}

bool SettingsPaneViewModel::compact() const
{
    return m_services.compact && m_services.compact();
}

QString SettingsPaneViewModel::themeMode() const
{
    return m_services.theme ? m_services.theme->modeName() : QString();
}

void SettingsPaneViewModel::open(const QString &section)
{
    // A name that matches no section is ignored.
    if (const std::optional<SettingsSection> chosen = fromName<SettingsSection>(section))
        openSection(*chosen);
}

void SettingsPaneViewModel::openSection(SettingsSection section)
{
    if (!compact()) {
        // The choice is handed over first and read back by refresh, because the selection is not
        // stored here.
        if (m_services.select)
            m_services.select(section);
        refresh();
        return;
    }
    // Must be handled before the push below, as this section is a state of the overview in the
    // compact layout and not a page on the stack.
    if (section == SettingsSection::appearance) {
        m_appearanceOpen = true;
        emit changed();
        return;
    }
    if (m_services.sectionPage)
        spawn(pushPage(m_services.sectionPage(section)), "settings page");
}

void SettingsPaneViewModel::openWorkspaces()
{
    // Without a workspace id there is no push, even if a switcher page could be made.
    if (m_services.switcherPage && hasWorkspace())
        spawn(pushPage(m_services.switcherPage()), "workspace switcher page");
}

QCoro::Task<> SettingsPaneViewModel::pushPage(PageRequest request)
{
    if (!m_services.pages)
        co_return;
    // The task is started detached, so no caller could handle a refused push; it is absorbed here.
    try {
        co_await m_services.pages->push(std::move(request));
    } catch (const PageStackException &) {
        // Nothing shows; the overview stays as it is.
    }
}

void SettingsPaneViewModel::checkForUpdates()
{
    // A refused or unanswered check shows nothing here.
    if (showsUpdates())
        m_services.updater->checkForUpdates();
}

void SettingsPaneViewModel::closeAppearance()
{
    // Closing twice emits nothing the second time.
    if (!m_appearanceOpen)
        return;
    m_appearanceOpen = false;
    emit changed();
}

void SettingsPaneViewModel::chooseTheme(const QString &mode)
{
    if (!m_services.theme)
        return;
    const std::optional<ThemeMode> chosen = fromName<ThemeMode>(mode);
    // Unknown names and the current mode stop here, so neither starts a selection nor emits a
    // change.
    if (!chosen || *chosen == m_services.theme->mode())
        return;
    spawn(m_services.theme->select(*chosen), "theme choice");
    emit changed();
}

} // namespace quillora

#include "moc_settings_pane_view_model.cpp"
