// The settings section and the bots pane drawn in the home over the real root on the loopback
// server, in both themes: the overview with "Выберите раздел", the appearance, password and
// notifications sections in the detail pane, the compact overview and its appearance page,
// the bots pane loading, empty, listed and failed (wide and compact); and the dialogs of the
// section on their own: the account menu, the account deletion's confirmation, the password
// prompt, the new bot's name and its key.

#include "../home/home_fixture.h"

#include "app/app_scope.h"
#include "fake_server_bots.h"
#include "features/bots/data/bots_api.h"
#include "features/auth/presentation/change_password_view_model.h"
#include "features/chats/presentation/chat_list_model.h"
#include "features/users/presentation/profile_screen_model.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/swipe_back_state.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace quillora::test {
namespace {

// Renders QML screens and dialogs with live view models behind them, then examines the item tree,
// the accessible names and the focus. For the home screens, start() signs in and builds the home
// and its chat rows, the test picks a section on the home, and the harness renders with a prepare
// step that waits for the content and an optional inspect step that checks it. The home and the
// fake server's state persist from one render to the next within a test, so the order of renders
// and of server changes matters.
const QString kHomeScreen = QStringLiteral("qrc:/Quillora/features/home/presentation/HomeScreen.qml");
// The macro has to expand to a string literal, since it is joined with the file name at compile
// time.
const QString kDialogFixture = QStringLiteral(QUILLORA_SETTINGS_TEST_QML_DIR "/DialogFixture.qml");
const QString kSectionPage =
    QStringLiteral("qrc:/Quillora/features/settings/presentation/SettingsSectionPage.qml");

// Gives an empty string for a missing item or one without an accessible interface, so a lookup
// that finds nothing fails the comparison with the expected name and does not crash the test.
QString nameOf(QQuickItem *item)
{
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

// Joins the home fixture to a QML engine. The engine's scope is given raw pointers to the app and
// the rows, so the fixture decides when they are set and when they are taken away.
struct SettingsRender : HomeFixture {
    RenderHarness harness;
    std::unique_ptr<ChatListModel> rows;
    // Installed on the base fixture's server, which exists by now because the base class is
    // constructed first. The reference lets a test change the list of bots between renders.
    FakeBotsState &bots = installBotsRoutes(h.server, h.clock);

    SettingsRender()
    {
        // The app is dropped and made again so that it is built with this fixture's overlays and
        // pages; the tests read toasts and confirmations from those overlays.
        h.dropApp();
        h.overlays = &overlays;
        h.pages = &pages;
        h.makeApp();
    }
    ~SettingsRender() override
    {
        // The scope lets go of the app and the rows before either is destroyed. The rows go before
        // the home, and the loop is drained while the app still exists, so that deferred deletions
        // and queued events do not run after it.
        AppScope::forEngine(harness.engine())->setRoot(nullptr, nullptr);
        rows.reset();
        home.reset();
        drainEventLoop();
        h.dropApp();
    }

    // Call this before rendering a home screen. The steps depend on one another: the rows are
    // built over the chats of the signed-in app, and the root is set last because it takes both
    // the app and the rows.
    void start()
    {
        signInLive();
        makeHome();
        rows = std::make_unique<ChatListModel>(chats(), h.clock);
        AppScope::forEngine(harness.engine())->setRoot(h.app.get(), rows.get());
    }
    // Renders the home once for each theme and adds the theme's name to the picture's file name.
    // The assertion returns from this function alone: after a failed render the remaining themes
    // are skipped, but the calling test goes on.
    void shoot(const QString &name, QSize size, const std::function<void(QQuickItem &)> &prepare,
               const std::function<void(QQuickItem &)> &inspect = {})
    {
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(theme.name);
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            const RenderResult result = harness.render(
                kHomeScreen,
                {.size = size,
                 .initialProperties = {{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())},
                                       {QStringLiteral("chatRows"),
                                        QVariant::fromValue<QObject *>(rows.get())}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(name, QLatin1String(theme.name)),
                 .prepare = prepare,
                 .inspect = inspect});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
    // Polls for up to five seconds, since content may be created after the first frame. It returns
    // nothing because a fatal assertion needs a void function, so a caller carries on after a
    // timeout.
    static void waitForItem(QQuickItem &root, const char *name)
    {
        ASSERT_TRUE(runUntil([&] { return findItem(root, name) != nullptr; }, 5'000)) << name;
    }
    static void waitForBots(QQuickItem &root)
    {
        waitForItem(root, "bots-pane");
        ASSERT_TRUE(runUntil([&] {
            // Looked up again on each poll, so no pointer is kept to a pane that may be replaced
            // while the loop runs.
            QQuickItem *pane = findItem(root, "bots-pane");
            return pane && pane->property("settled").toBool() && !pane->property("busy").toBool();
        }, 5'000));
        // In the compact layout the pane comes as a page sliding in: the picture is taken once it
        // has arrived, not midway.
        for (QQuickItem *item = findItem(root, "bots-pane"); item; item = item->parentItem()) {
            // Items have a state property of their own that holds a string, for which this cast
            // gives null; such ancestors are passed over. If no ancestor holds a SwipeBackState,
            // the walk ends at the root and nothing is waited for.
            auto *state = qvariant_cast<SwipeBackState *>(item->property("state"));
            if (!state)
                continue;
            ASSERT_TRUE(runUntil([&] { return state->enter() == 1 && state->pageX() == 0; }, 5'000));
            break;
        }
    }
};

TEST_F(SettingsRender, TheOverviewAndItsSectionsInTheWideLayout)
{
    start();
    home->selectSection(RailItem::settings);
    shoot(QStringLiteral("settings-wide"), QSize(1280, 720),
          [&](QQuickItem &root) { waitForItem(root, "settings-detail-empty"); },
          [&](QQuickItem &root) {
              EXPECT_EQ(sceneRect(findItem(root, "profile-header")).height(), 244);
              EXPECT_EQ(nameOf(findItem(root, "account-menu-button")), QStringLiteral("Меню аккаунта"));
              EXPECT_EQ(nameOf(findItem(root, "settings-avatar-edit")),
                        QStringLiteral("Изменить фото профиля"));
              // The header's name and e-mail are heard as texts.
              for (const char *key : {"profile-name", "profile-email"}) {
                  QQuickItem *item = findItem(root, key);
                  ASSERT_NE(item, nullptr) << key;
                  const QString shown = item->property("text").toString();
                  EXPECT_FALSE(shown.isEmpty()) << key;
                  // A visible text is not necessarily exposed to a screen reader, so the same
                  // string is also looked for as static text in the accessibility tree.
                  EXPECT_NE(heardElement(root, QAccessible::StaticText, shown, item), nullptr) << key;
              }
              EXPECT_TRUE(findItem(root, "settings-workspace")->isVisible());
              // The item is found but hidden, so this checks its visibility and not its absence.
              EXPECT_FALSE(findItem(root, "settings-check-updates")->isVisible());
          });
    // The last column names an item of the section's own content; waiting for it keeps the picture
    // from being taken before the section has loaded.
    const struct {
        SettingsSection section;
        const char *name;
        const char *shown;
    } sections[] = {
        {SettingsSection::profile, "settings-profile-wide", "profile-first-name"},
        {SettingsSection::appearance, "settings-appearance-wide", "theme-mode-dark"},
        {SettingsSection::password, "settings-password-wide", "change-password-screen"},
        {SettingsSection::notifications, "settings-notifications-wide", "sounds-in-app"},
    };
    for (const auto &c : sections) {
        SCOPED_TRACE(c.name);
        home->setSettingsSection(c.section);
        shoot(QString::fromLatin1(c.name), QSize(1280, 720),
              [&](QQuickItem &root) { waitForItem(root, c.shown); },
              [&](QQuickItem &root) {
                  EXPECT_FALSE(findItem(root, "settings-detail-empty")->isVisible());
                  // The menu items' names follow no single pattern, so each section is mapped by
                  // hand; a section added to the table without a branch here would be checked
                  // against the notifications item.
                  QQuickItem *chosen = findItem(root, c.section == SettingsSection::appearance
                                                          ? "appearance-menu-item"
                                                      : c.section == SettingsSection::password
                                                          ? "settings-password"
                                                      : c.section == SettingsSection::profile
                                                          ? "settings-profile"
                                                          : "notifications-menu-item");
                  ASSERT_NE(chosen, nullptr);
                  EXPECT_TRUE(chosen->property("selected").toBool());
                  if (c.section == SettingsSection::profile) {
                      // The pane's own form: no back button, the save button under the form.
                      EXPECT_EQ(findItem(root, "profile-back"), nullptr);
                      QQuickItem *save = findItem(root, "profile-save");
                      ASSERT_NE(save, nullptr);
                      EXPECT_TRUE(save->isVisible());
                      EXPECT_EQ(nameOf(save), QStringLiteral("Сохранить"));
                  }
              });
    }
}

TEST_F(SettingsRender, TheCompactOverviewAndItsAppearancePage)
{
    start();
    home->selectSection(RailItem::settings);
    shoot(QStringLiteral("settings-compact"), QSize(480, 800),
          [&](QQuickItem &root) { waitForItem(root, "settings-overview-page"); });
    // This is a new render of the home, so the overview has to be waited for again before its
    // model can be reached.
    shoot(QStringLiteral("settings-appearance-compact"), QSize(480, 800), [&](QQuickItem &root) {
        waitForItem(root, "settings-overview-page");
        QObject *model = qvariant_cast<QObject *>(
            findItem(root, "settings-overview-page")->property("model"));
        ASSERT_NE(model, nullptr);
        // The model is held as a plain QObject, so open is called by name through the meta-object,
        // with the section's name as a string.
        QMetaObject::invokeMethod(model, "open", Q_ARG(QString, QStringLiteral("appearance")));
        waitForItem(root, "appearance-page-swipe");
        auto *state = qvariant_cast<SwipeBackState *>(
            findItem(root, "appearance-page-swipe")->property("state"));
        ASSERT_NE(state, nullptr);
        // Waits for the slide to end: the picture would otherwise show the page midway, and the
        // checks that follow are about the page at rest.
        ASSERT_TRUE(runUntil([&] { return state->enter() == 1 && state->pageX() == 0; }, 5'000));
    }, [&](QQuickItem &root) {
        // At rest the page hides the overview under it, from the screen reader too, and has the
        // keys: Escape takes it away and gives the focus back to "Оформление".
        QQuickWindow &window = *root.window();
        EXPECT_FALSE(findItem(root, "settings-profile")->isVisible());
        QQuickItem *page = findItem(root, "appearance-page");
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->hasActiveFocus());
        QTest::keyClick(&window, Qt::Key_Escape);
        // Closing takes time, so the page's item is polled until it is gone; visibility and focus
        // of the overview are checked after that.
        ASSERT_TRUE(runUntil([&] { return findItem(root, "appearance-page-swipe") == nullptr; },
                             5'000));
        EXPECT_TRUE(findItem(root, "settings-profile")->isVisible());
        EXPECT_TRUE(findItem(root, "appearance-menu-item")->hasActiveFocus());
    });
}

TEST_F(SettingsRender, AChangedPasswordClosesItsSectionInTheDetailPane)
{
    start();
    home->selectSection(RailItem::settings);
    // Chosen before the render, so the password form is there from the start. One theme is enough,
    // as this test is about behaviour and takes no picture.
    home->setSettingsSection(SettingsSection::password);
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    const RenderResult result = harness.render(
        kHomeScreen,
        {.size = QSize(1280, 720),
         .initialProperties = {{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())},
                               {QStringLiteral("chatRows"), QVariant::fromValue<QObject *>(rows.get())}},
         .prepare = [&](QQuickItem &root) { waitForItem(root, "change-password-screen"); },
         .inspect = [&](QQuickItem &root) {
             // The form is filled through its view model, which leaves keyboard input out of the
             // test.
             auto *screen = qobject_cast<ChangePasswordViewModel *>(qvariant_cast<QObject *>(
                 findItem(root, "change-password-screen")->property("viewModel")));
             ASSERT_NE(screen, nullptr);
             // Has to be the password the fake server holds for the account, or the change would
             // be refused and the section would stay open.
             screen->current()->setText(QString::fromUtf8(RootHarness::kPassword));
             screen->newPassword()->setText(QStringLiteral("новый-пароль-2"));
             screen->repeat()->setText(QStringLiteral("новый-пароль-2"));
             screen->submit();
             // The submit is answered by the server later; the home's cleared section is the sign
             // that the answer has been handled.
             ASSERT_TRUE(runUntil([&] { return !home->settingsSection().has_value(); }, 5'000));
             // Lets QML act on the cleared section and delete the old form before the lookup below
             // expects to find none.
             drainEventLoop();
             EXPECT_TRUE(findItem(root, "settings-detail-empty")->isVisible());
             EXPECT_EQ(findItem(root, "change-password-screen"), nullptr);
             ASSERT_NE(overlays.lastToast(), nullptr);
             EXPECT_EQ(overlays.lastToast()->message,
                       QStringLiteral("Пароль изменён. Другие устройства вышли из аккаунта."));
             // Looks at the account on the server's side, so the toast and the closed section
             // cannot pass for a change that was not made.
             EXPECT_EQ(h.authState.accountByEmail(QString::fromLatin1(RootHarness::kEmail))->password,
                       QStringLiteral("новый-пароль-2"));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST_F(SettingsRender, TheCompactProfilePageHoldsItsBackWhileChanged)
{
    start();
    // The section page is rendered on its own here, not inside the home. The draft typed in the
    // first theme must not carry over, because the second pass again begins by expecting an
    // unchanged form.
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const RenderResult result = harness.render(
            kSectionPage,
            {.size = QSize(480, 800),
             .initialProperties = {{QStringLiteral("section"), QStringLiteral("profile")}},
             .screenshotName = QStringLiteral("settings-profile-page-%1.png").arg(QLatin1String(theme.name)),
             .prepare = [&](QQuickItem &root) { waitForItem(root, "profile-first-name"); },
             .inspect = [&](QQuickItem &root) {
                 // A page of its own: back on the left, save on the right of the bar.
                 EXPECT_EQ(nameOf(findItem(root, "profile-back")), QStringLiteral("Назад"));
                 EXPECT_EQ(nameOf(findItem(root, "profile-save")), QStringLiteral("Сохранить"));
                 // A function written in QML without types returns a QVariant, so the result is
                 // received as one and converted afterwards.
                 const auto holdPop = [&root] {
                     QVariant held;
                     QMetaObject::invokeMethod(&root, "holdPop", Q_RETURN_ARG(QVariant, held));
                     return held.toBool();
                 };
                 EXPECT_FALSE(holdPop()) << "nothing changed: the page may go";
                 auto *model = qobject_cast<ProfileScreenModel *>(
                     qvariant_cast<QObject *>(findItem(root, "profile-screen")->property("model")));
                 ASSERT_NE(model, nullptr);
                 model->jobTitle()->setText(QStringLiteral("Черновик"));
                 // The confirmations add up over both themes, so the count is compared with the
                 // one taken just before the call.
                 const auto asked = overlays.confirms().size();
                 // The page answers at once that it holds the back; the question to the user is
                 // looked for after the loop has run.
                 EXPECT_TRUE(holdPop()) << "a changed form holds the back";
                 drainEventLoop();
                 ASSERT_EQ(overlays.confirms().size(), asked + 1);
                 EXPECT_EQ(overlays.confirms().last().title, QStringLiteral("Уйти без сохранения?"));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

TEST_F(SettingsRender, TheBotsPaneInEachState)
{
    start();
    struct Case {
        const char *name;
        QSize size;
        int bots;
        bool hold;
        bool fail;
    };
    // A held request keeps the pane loading and a failed one shows its error, so the number of
    // bots does not matter in those two rows. The list is drawn once wide and once compact, with
    // the same three bots.
    const Case cases[] = {
        {"bots-empty", {1280, 720}, 0, false, false},
        {"bots-loading", {1280, 720}, 0, true, false},
        {"bots-error", {1280, 720}, 0, false, true},
        {"bots-list", {1280, 720}, 3, false, false},
        {"bots-compact", {480, 800}, 3, false, false},
    };
    // Indexed by the bot's number, so a case can ask for three bots at most.
    const char *names[] = {"Сборка и выкладка", "Оповещения о релизах", "Опросы команды"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list outlives a case. With three bots it is filled with one long id that
        // has the scopes of kBotScopes, then "bot-1" and "bot-2" with "chats:read" alone.
        bots.bots.clear();
        for (int i = 0; i < c.bots; ++i)
            bots.addBot(i == 0 ? QStringLiteral("5f0c9b2e-7a41-4d8e-b3f6-2c9e1a7d4b80")
                               : QStringLiteral("bot-%1").arg(i),
                        QString::fromUtf8(names[i]),
                        i == 0 ? kBotScopes : QStringList{QStringLiteral("chats:read")});
        home->selectSection(RailItem::bots);
        if (c.hold)
            h.server.hold(QStringLiteral("/v1/bots"));
        for (const Themed &theme : kThemes) {
            // Armed inside the theme loop because it covers the next request alone; set once
            // before the loop, it would leave the second theme with an ordinary answer. The hold
            // above is set once and lasts for both themes.
            if (c.fail)
                h.server.failNext(QStringLiteral("/v1/bots"), 500);
            SCOPED_TRACE(theme.name);
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            const RenderResult result = harness.render(
                kHomeScreen,
                {.size = c.size,
                 .initialProperties = {{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())},
                                       {QStringLiteral("chatRows"),
                                        QVariant::fromValue<QObject *>(rows.get())}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(c.name), QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &root) {
                     // While the request is held the pane does not settle, so waitForBots would
                     // run into its timeout; the loading item is what this case waits for.
                     if (c.hold) {
                         waitForItem(root, "bots-loading");
                         return;
                     }
                     waitForBots(root);
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
        // Released after both themes are drawn and before the drain, so the answers held back are
        // delivered within this case and do not reach the next one.
        if (c.hold)
            h.server.release();
        drainEventLoop();
    }
}

TEST_F(SettingsRender, TheSectionsDialogs)
{
    // The dialogs are given their texts and entries as properties, so this test needs no signed-in
    // home and does not call start(). The password prompt takes none.
    const struct {
        const char *name;
        const char *source;
        QVariantMap properties;
    } cases[] = {
        {"account-menu", "qrc:/Quillora/ui/kit/qml/PopupMenu.qml",
         {{"entries", QVariantList{QVariantMap{{"label", "Выйти"}, {"icon", 0xE10E}, {"destructive", true}},
                                   QVariantMap{{"label", "Удалить аккаунт"}, {"icon", 0xE18E},
                                               {"destructive", true}}}},
          {"at", QPointF(1240, 64)}}},
        {"delete-account-confirm", "qrc:/Quillora/ui/kit/qml/ConfirmDialog.qml",
         {{"title", "Удалить аккаунт?"},
          {"message", "Ваш профиль и доступ к Quillora будут удалены. Ранее отправленные сообщения "
                      "останутся в истории переписки."},
          {"confirmLabel", "Удалить"},
          {"destructive", true}}},
        {"reauth-prompt", "qrc:/Quillora/features/settings/presentation/PasswordPrompt.qml", {}},
        {"bots-create-dialog", "qrc:/Quillora/features/bots/presentation/BotCreateDialog.qml",
         {{"nameLimit", 100}}},
        {"bots-key-dialog", "qrc:/Quillora/features/bots/presentation/BotKeyDialog.qml",
         {{"title", "Ключ для Сборка и выкладка"}, {"key", "qbt_5f0c9b2e7a414d8eb3f62c9e1a7d4b80"}}},
    };
    for (const auto &c : cases) {
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(std::string(c.name) + " " + theme.name);
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            // There is no prepare or inspect step: a dialog passes when the harness reports a good
            // render, and the picture is named after the dialog and the theme.
            const RenderResult result = harness.render(
                kDialogFixture,
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("source"), QString::fromLatin1(c.source)},
                                       {QStringLiteral("properties"), c.properties}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(c.name), QLatin1String(theme.name))});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

} // namespace
} // namespace quillora::test
