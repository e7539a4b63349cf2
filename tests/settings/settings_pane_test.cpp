// The settings overview: which items show, the header's fallbacks, the workspace item's texts,
// the routing of the wide and the compact layout, and the appearance choice over the theme
// controller.

#include "event_loop.h"
#include "fake_clock.h"
#include "fake_page_stack.h"
#include "features/settings/presentation/settings_pane_view_model.h"
#include "in_memory_preferences.h"
#include "ui/theme/theme_controller.h"
#include "updater_host.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Checks a settings view model against session, profile, layout, updater and theme inputs that the
// tests set as plain fixture fields. makePane() wires the pane to those fields through callbacks,
// and opening a section either writes the selected field back or pushes a page on the fake stack.
// Values from the callbacks can change during a pane's life, with refresh() called after a change
// of layout. Page pushes, updater calls and theme writes finish on the event loop, so the tests
// drain or wait before checking them.
SessionContext contextWith(std::optional<QString> workspaceName, QString role,
                           QSet<QString> capabilities, bool hasWorkspace = true)
{
    SessionContext context;
    context.user.id = QStringLiteral("u1");
    context.user.displayName = QStringLiteral("Анна Смирнова");
    context.user.email = QStringLiteral("anna@example.com");
    if (hasWorkspace)
        context.workspace.id = QStringLiteral("w1");
    context.workspace.name = std::move(workspaceName);
    context.role = std::move(role);
    context.capabilities = std::move(capabilities);
    context.hasActiveWorkspace = hasWorkspace;
    return context;
}

class SettingsPane : public ::testing::Test {
protected:
    FakeClock clock;
    FakePageStack pages;
    InMemoryPreferences preferences;
    ThemeController theme{preferences};
    // The default is an owner who may read the members of a workspace; a test that needs another
    // session replaces the whole value, and an empty optional stands for no session.
    std::optional<SessionContext> context =
        contextWith(QStringLiteral("Команда"), QStringLiteral("owner"),
                    {QStringLiteral("workspace.members.read")});
    std::optional<WorkspaceUser> profile;
    bool compact = false;
    std::optional<SettingsSection> selected;
    // Not owned. A test that points it at an updater has to keep that updater alive for as long as
    // the pane is used.
    WindowsUpdater *updater = nullptr;

    // The callbacks capture the fixture and read its fields at the time of the call, so a later
    // change to context, profile, compact or selected is visible to an existing pane. The updater
    // pointer is copied here instead: set it before calling this, or the pane keeps the old one.
    // The pane must not outlive the fixture.
    std::unique_ptr<SettingsPaneViewModel> makePane()
    {
        SettingsPaneViewModel::Services services;
        services.sessionContext = [this] { return context; };
        services.profile = [this] { return profile; };
        services.compact = [this] { return compact; };
        services.selected = [this] { return selected; };
        services.select = [this](SettingsSection section) { selected = section; };
        services.sectionPage = [](SettingsSection section) {
            return PageRequest{QUrl(QStringLiteral("qrc:/page.qml")), {},
                               QStringLiteral("settings-page-") + toName(section)};
        };
        services.switcherPage = [] {
            return PageRequest{QUrl(QStringLiteral("qrc:/switcher.qml")), {},
                               QStringLiteral("workspace-switcher-page")};
        };
        services.pages = &pages;
        services.updater = updater;
        services.theme = &theme;
        return std::make_unique<SettingsPaneViewModel>(std::move(services));
    }
};

TEST_F(SettingsPane, ItemsShowByTheSessionTheUpdaterAndTheCapability)
{
    UpdaterHost startedHost;
    UpdaterHost refusingHost;
    // Answers the calls with a successful result that carries false, which leaves the updater made
    // over this host not started. That gives a case where an updater exists but cannot be used,
    // distinct from the null one.
    refusingHost.serve([](const codec::MethodCall &) -> QCoro::Task<codec::MethodResult> {
        co_return codec::MethodResult::success(false);
    });
    // Waits for start() to finish before handing the updater out, so started() is settled by the
    // time the two assertions below read it.
    const auto makeUpdater = [&](UpdaterHost &host) {
        auto made = std::make_unique<WindowsUpdater>(
            MethodChannel(QString::fromLatin1(kUpdaterChannelName), host.app),
            QStringLiteral("https://downloads.example.test/appcast.xml"),
            QStringLiteral("MCowBQYDK2VwAyEAbHVjaWRseS1wdWJsaWMta2V5LW9ubHk="), true, clock);
        test::waitFor(made->start([]() -> QCoro::Task<bool> { co_return false; }));
        return made;
    };
    const auto started = makeUpdater(startedHost);
    const auto refused = makeUpdater(refusingHost);
    ASSERT_TRUE(started->started());
    ASSERT_FALSE(refused->started());

    struct Case {
        const char *what;
        bool session;
        bool workspace;
        bool members;
        WindowsUpdater *updater;
        bool showsWorkspace, showsUpdates, showsMembers;
    };
    // The updates item follows started(), not the mere presence of an updater: the refused one is
    // non-null and still gives false. The members item follows the capability, so dropping it
    // hides that item alone, with workspace and updates still shown.
    const Case cases[] = {
        {"owner with the capability, updater started", true, true, true, started.get(), true, true, true},
        {"updater not started", true, true, true, refused.get(), true, false, true},
        {"no updater", true, true, true, nullptr, true, false, true},
        {"without the capability", true, true, false, started.get(), true, true, false},
        {"session without a workspace", true, false, false, nullptr, false, false, false},
        {"no session", false, false, false, nullptr, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left, since the last row has no session and assigns
        // nothing.
        context.reset();
        if (c.session)
            context = contextWith(QStringLiteral("Команда"), QStringLiteral("admin"),
                                  c.members ? QSet<QString>{QStringLiteral("workspace.members.read")}
                                            : QSet<QString>{},
                                  c.workspace);
        updater = c.updater;
        const auto pane = makePane();
        EXPECT_EQ(pane->hasWorkspace(), c.showsWorkspace);
        EXPECT_EQ(pane->showsUpdates(), c.showsUpdates);
        EXPECT_EQ(pane->showsMembers(), c.showsMembers);
    }

    // "Проверить обновления" asks the started updater to check, and only that one.
    updater = started.get();
    // Starting the updater has already made calls on this host; without clearing them the exact
    // comparison with a single method below would fail.
    startedHost.calls.clear();
    makePane()->checkForUpdates();
    ASSERT_TRUE(runUntil([&] { return !startedHost.calls.empty(); }));
    EXPECT_EQ(startedHost.methods(), std::vector<std::string>{"checkForUpdates"});
    updater = refused.get();
    refusingHost.calls.clear();
    makePane()->checkForUpdates();
    // There is no call to wait for here, so the loop is drained to give an unwanted one the chance
    // to arrive before the list is checked.
    drain();
    EXPECT_TRUE(refusingHost.calls.empty());
}

TEST_F(SettingsPane, TheHeaderFallsBackFromTheProfileToTheSessionToTheProductName)
{
    // Takes optionals so that a row can tell a missing field from an empty one; the pane treats
    // the two differently for the name.
    const auto person = [](std::optional<QString> name, std::optional<QString> job,
                           std::optional<QString> email, std::optional<QString> avatar) {
        WorkspaceUser user;
        user.id = QStringLiteral("u1");
        user.displayName = std::move(name);
        user.jobTitle = std::move(job);
        user.email = std::move(email);
        user.avatarUrl = std::move(avatar);
        return user;
    };
    struct Case {
        const char *what;
        std::optional<WorkspaceUser> profile;
        bool session;
        const char *name, *job, *email, *avatar, *initials;
    };
    // Name and job are trimmed: "  Аня  " shows as "Аня", and a job of two spaces as nothing. An
    // empty profile name is still a value, so it stops the fallback to the session and gives
    // "Аккаунт Quillora", while std::nullopt lets "Анна Смирнова" through. The initials do not
    // follow the shown name: they stay "АС" in the first row, where "Аня" is displayed, and become
    // "?" without a session.
    const Case cases[] = {
        {"the profile", person(QStringLiteral("  Аня  "), QStringLiteral(" Дизайнер "),
                               QStringLiteral("a@x.test"), QStringLiteral("/v1/attachments/av/download")),
         true, "Аня", "Дизайнер", "a@x.test", "/v1/attachments/av/download", "АС"},
        {"an empty profile name wins over the session's", person(QString(), {}, {}, {}), true,
         "Аккаунт Quillora", "", "anna@example.com", "", "АС"},
        {"a profile without a name", person(std::nullopt, QStringLiteral("  "), {}, {}), true,
         "Анна Смирнова", "", "anna@example.com", "", "АС"},
        {"no profile", std::nullopt, true, "Анна Смирнова", "", "anna@example.com", "", "АС"},
        {"nothing at all", std::nullopt, false, "Аккаунт Quillora", "", "", "", "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        profile = c.profile;
        context.reset();
        if (c.session)
            context = contextWith(QStringLiteral("Команда"), QStringLiteral("owner"), {});
        const auto pane = makePane();
        EXPECT_EQ(pane->name(), QString::fromUtf8(c.name));
        EXPECT_EQ(pane->jobTitle(), QString::fromUtf8(c.job));
        EXPECT_EQ(pane->email(), QString::fromUtf8(c.email));
        EXPECT_EQ(pane->avatarUrl(), QString::fromUtf8(c.avatar));
        EXPECT_EQ(pane->initials(), QString::fromUtf8(c.initials));
    }
}

TEST_F(SettingsPane, TheWorkspaceItemsTexts)
{
    struct Case {
        std::optional<QString> name;
        std::optional<QString> role;
        const char *initial, *title, *roleText;
    };
    // The name is trimmed before its first letter is taken and raised to upper case: "  команда  "
    // gives "К". A blank or missing name gives "Пространство" with the initial "Q", not "П". A
    // role without a translation, such as "auditor", is shown as it is, and a missing role gives
    // "Рабочее пространство".
    const Case cases[] = {
        {QStringLiteral("  команда  "), QStringLiteral("owner"), "К", "команда", "Владелец"},
        {QStringLiteral("   "), QStringLiteral("admin"), "Q", "Пространство", "Администратор"},
        {std::nullopt, QStringLiteral("member"), "Q", "Пространство", "Участник"},
        {QStringLiteral("q"), QStringLiteral("guest"), "Q", "q", "Гость"},
        {QStringLiteral("Дизайн"), QStringLiteral("auditor"), "Д", "Дизайн", "auditor"},
        {QStringLiteral("Дизайн"), std::nullopt, "Д", "Дизайн", "Рабочее пространство"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        // The session's role is a plain string, so a missing one becomes empty here. The role text
        // is therefore checked by calling workspaceRoleText with the optional itself, which keeps
        // std::nullopt apart from an empty role.
        context = contextWith(c.name, c.role.value_or(QString()), {});
        const auto pane = makePane();
        EXPECT_EQ(pane->workspaceInitialText(), QString::fromUtf8(c.initial));
        EXPECT_EQ(pane->workspaceName(), QString::fromUtf8(c.title));
        EXPECT_EQ(workspaceRoleText(c.role), QString::fromUtf8(c.roleText));
    }
}

TEST_F(SettingsPane, SectionsOpenInTheDetailPaneWhenWideAndAsPagesWhenCompact)
{
    const SettingsSection all[] = {SettingsSection::profile, SettingsSection::password,
                                   SettingsSection::notifications, SettingsSection::appearance,
                                   SettingsSection::members};
    // The same pane serves both layouts, so the test also covers a window that is narrowed while
    // the settings are open.
    auto pane = makePane();
    for (SettingsSection section : all) {
        SCOPED_TRACE(toName(section).toStdString());
        pane->open(toName(section));
        EXPECT_EQ(selected, std::optional(section));
        EXPECT_EQ(pane->selectedSectionName(), toName(section));
        // In the wide layout the choice goes through the select callback alone, and the page stack
        // stays empty.
        EXPECT_EQ(pages.depth(), 0);
        EXPECT_FALSE(pane->appearanceOpen());
    }

    compact = true;
    // Forgets the section left by the wide loop; otherwise the check in the compact loop that
    // nothing is selected would fail at once.
    selected.reset();
    pane->refresh();
    EXPECT_EQ(pane->selectedSectionName(), QString());
    QStringList pushed;
    for (SettingsSection section : all) {
        SCOPED_TRACE(toName(section).toStdString());
        pane->open(toName(section));
        drain();
        // Appearance adds no page: the pane opens it by its own flag. The expected keys therefore
        // grow to three over profile, password and notifications, stay at three for appearance and
        // reach four with members.
        if (section != SettingsSection::appearance)
            pushed << QStringLiteral("settings-page-") + toName(section);
        EXPECT_EQ(pages.openKeys(), pushed);
        EXPECT_FALSE(selected.has_value());
    }
    // Members was opened after appearance, so this also shows that opening another section leaves
    // the appearance flag set until closeAppearance() is called.
    EXPECT_TRUE(pane->appearanceOpen());
    pane->closeAppearance();
    EXPECT_FALSE(pane->appearanceOpen());
    // Takes the section pages away so that the switcher's key can be compared as the whole content
    // of the stack.
    pages.popToFirst();

    // The workspace item pushes the switcher in both layouts.
    for (bool narrow : {true, false}) {
        compact = narrow;
        pane->refresh();
        pane->openWorkspaces();
        drain();
        EXPECT_EQ(pages.openKeys(), QStringList{"workspace-switcher-page"});
        pages.popToFirst();
    }
}

TEST_F(SettingsPane, TheCurrentAppearanceChangesNothingAnotherIsAppliedAndStored)
{
    drain(); // the controller's restore
    auto pane = makePane();
    ASSERT_EQ(pane->themeMode(), QStringLiteral("system"));
    // Drops what the restore has logged, so that an empty log below means that choosing the
    // current mode touched the preferences in no way.
    preferences.clearOperations();
    QSignalSpy changed(&theme, &ThemeController::changed);
    pane->chooseTheme(QStringLiteral("system"));
    drain();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(preferences.operations().isEmpty());

    pane->chooseTheme(QStringLiteral("dark"));
    // The mode changes within the call, before the loop runs; the stored value is looked at after
    // the drain.
    EXPECT_EQ(theme.mode(), ThemeMode::Dark);
    EXPECT_EQ(pane->themeMode(), QStringLiteral("dark"));
    drain();
    EXPECT_EQ(changed.count(), 1);
    const auto stored = preferences.values().find(SharedPreferencesThemeStore::kModeKey);
    // Stops the test if nothing was stored, because the next line dereferences the iterator.
    ASSERT_NE(stored, preferences.values().end());
    EXPECT_EQ(std::get<QString>(stored->second), QStringLiteral("dark"));
}

} // namespace
} // namespace quillora::test
