#pragma once
// The settings overview: the profile header (avatar, name, job title, e-mail), the current
// workspace item, and the section items with their visibility and selection. Opening a section
// follows the layout: in the wide one the home keeps the chosen section and its detail pane
// shows it; in the compact one "Оформление" slides in over the overview (`appearanceOpen`)
// and every other section is pushed as a page of its own. The workspace item pushes the
// switcher in both.
//
// What it shows is read again on `refresh`, which the maker connects to the sign-in state, the
// profile, the updater and the home.

#include "features/auth/domain/session_context.h"
#include "features/home/presentation/home_enums.h"
#include "features/users/domain/workspace_user.h"
#include "ui/kit/page_stack.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class ThemeController;
class WindowsUpdater;

namespace settings_texts {
inline const QString kNoName = QStringLiteral("Аккаунт Quillora");
// The workspace item's tile letter and name when the workspace has no name.
inline const QString kNoWorkspaceInitial = QStringLiteral("Q");
inline const QString kNoWorkspaceName = QStringLiteral("Пространство");
} // namespace settings_texts

// What the header shows of the signed-in person.
struct SettingsHeader {
    QString name;
    QString jobTitle; // empty: not shown
    QString email;    // empty: not shown
    QString avatarUrl; // empty: the initials
    QString avatarTitle;
    QString initials;
};
SettingsHeader settingsHeader(const std::optional<WorkspaceUser> &profile,
                              const SessionContext *context);

// "Владелец", "Администратор", "Участник", "Гость", "Рабочее пространство" without a role, and
// any other role as received.
QString workspaceRoleText(const std::optional<QString> &role);

class SettingsPaneViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString jobTitle READ jobTitle NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString avatarTitle READ avatarTitle NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY changed)
    Q_PROPERTY(QString workspaceInitial READ workspaceInitialText NOTIFY changed)
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY changed)
    Q_PROPERTY(QString workspaceRole READ workspaceRole NOTIFY changed)
    Q_PROPERTY(bool showsUpdates READ showsUpdates NOTIFY changed)
    Q_PROPERTY(bool showsMembers READ showsMembers NOTIFY changed)
    // The wide layout's chosen section ("profile", ...); empty when none or compact.
    Q_PROPERTY(QString selectedSection READ selectedSectionName NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool appearanceOpen READ appearanceOpen NOTIFY changed)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)

public:
    struct Services {
        // The signed-in session's context; none when there is none.
        std::function<std::optional<SessionContext>()> sessionContext;
        // The profile of the profile store; none until it is read.
        std::function<std::optional<WorkspaceUser>()> profile;
        // The window's layout: compact below 600 px.
        std::function<bool()> compact;
        // The wide layout's section, kept by the home.
        std::function<std::optional<SettingsSection>()> selected;
        std::function<void(SettingsSection)> select;
        // The page of a section of the compact layout, and the workspace switcher's page.
        std::function<PageRequest(SettingsSection)> sectionPage;
        std::function<PageRequest()> switcherPage;
        PageStack *pages = nullptr;
        WindowsUpdater *updater = nullptr; // none: no update item
        ThemeController *theme = nullptr;
    };

    explicit SettingsPaneViewModel(Services services, QObject *parent = nullptr);

    QString name() const { return m_header.name; }
    QString jobTitle() const { return m_header.jobTitle; }
    QString email() const { return m_header.email; }
    QString avatarUrl() const { return m_header.avatarUrl; }
    QString avatarTitle() const { return m_header.avatarTitle; }
    QString initials() const { return m_header.initials; }
    bool hasWorkspace() const { return m_context && !m_context->workspace.id.isEmpty(); }
    QString workspaceInitialText() const;
    QString workspaceName() const;
    QString workspaceRole() const;
    bool showsUpdates() const;
    bool showsMembers() const { return m_context && m_context->canAdministerMembers(); }
    std::optional<SettingsSection> selectedSection() const;
    QString selectedSectionName() const;
    bool compact() const;
    bool appearanceOpen() const { return m_appearanceOpen; }
    QString themeMode() const;

    // Reads the session, the profile, the updater and the layout again.
    Q_INVOKABLE void refresh();
    // A section item's tap: "profile", "password", "notifications", "appearance", "members".
    Q_INVOKABLE void open(const QString &section);
    void openSection(SettingsSection section);
    // The workspace item's tap.
    Q_INVOKABLE void openWorkspaces();
    // "Проверить обновления"; nothing when the updater has not started.
    Q_INVOKABLE void checkForUpdates();
    // The appearance page of the compact layout closed (its back, a swipe or Escape).
    Q_INVOKABLE void closeAppearance();
    // An appearance choice: "dark", "light" or "system"; the current one changes nothing.
    Q_INVOKABLE void chooseTheme(const QString &mode);

signals:
    void changed();

private:
    QCoro::Task<> pushPage(PageRequest request);

    Services m_services;
    std::optional<SessionContext> m_context;
    SettingsHeader m_header;
    bool m_appearanceOpen = false;
};

} // namespace quillora
