// The workspace administration screens drawn in both themes over their view models, the real
// member and invite stores and the sign-in state against the fake server: the members screen
// on each tab and body (and its menu), the invite list with its sheets, the invite offer in each
// phase, the switcher, the onboarding gate, the creation form and the delete dialog. The
// window's overlay layer draws the menus, sheets and dialogs; every picture fails on a QML
// warning.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "../screens_fixture.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/presentation/invite_offer_model.h"
#include "features/workspace/presentation/workspace_creation_model.h"
#include "features/workspace/presentation/workspace_delete_dialog.h"
#include "features/workspace/presentation/workspace_members_model.h"
#include "features/workspace/presentation/workspace_switcher_model.h"
#include "render_harness.h"
#include "routing/workspace_onboarding.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QQuickItem>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Draws the administration screens inside one host document and checks the live items behind each
// picture. A case builds a fresh ShotWorld, fills the fake server, signs in and makes the view
// model; draw() then loads the screen, runs the case's prepare step to reach the wanted state, and
// leaves the checks to inspect. Requests are held at the server to picture a command under way and
// are released in inspect. Where a model is disposed, the event loop is drained as well, before
// the world it refers to goes. The suite is instantiated for every theme.
const QSize kWide(1280, 720);
// shot() compares with this size to name the picture, so a narrow case must use this very value.
const QSize kNarrow(480, 800);

QString hostFixture()
{
    // The macro is a string literal from the build, joined with the file name at compile time.
    return QStringLiteral(QUILLORA_WORKSPACE_TEST_QML_DIR "/ScreenHost.qml");
}

QUrl screenSource(const char *document)
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/workspace/presentation/")
                + QLatin1String(document));
}

// The size goes into the name because one case is drawn in both: workspace-switcher-list at 480 by
// 800 becomes workspace-switcher-list-narrow plus the theme, and would otherwise take the name of
// the wide picture.
QString shot(const QString &base, const Themed &theme, const QSize &size = kWide)
{
    const QString narrow = size == kNarrow ? QStringLiteral("-narrow") : QString();
    return pictureName(QStringLiteral("%1%2-%3").arg(base, narrow, QLatin1String(theme.name)));
}

// Stores the model as a plain QObject pointer, whatever its class; the variant does not own it, so
// the model has to outlive the drawing.
QVariant object(QObject *object)
{
    return QVariant::fromValue(object);
}

// A missing item yields a text naming the key, so a comparison fails with a readable value instead
// of crashing on null.
QString textOf(QQuickItem &root, const char *key)
{
    QQuickItem *item = findItem(root, key);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(key));
}

// The world of one picture: the fake server's workspace, the sign-in state and the stores,
// with the engine's real overlay service.
struct ShotWorld {
    // The overlay service is built on the harness, which outlives the worlds that a test makes
    // from it in a loop.
    explicit ShotWorld(RenderHarness &harness) : overlays(harness) {}

    // Colleagues of every role, presence and access.
    void seedMembers(bool withInactive = true)
    {
        // Online means no last-seen time; for the other states it is counted back from the world's
        // clock, so presence("offline", 30h) is a day and six hours ago.
        auto presence = [this](const char *status, std::chrono::hours ago) {
            return Json{{"status", status},
                        {"lastSeenAt", std::string_view(status) == "online"
                                           ? Json(nullptr)
                                           : Json(toStd(formatIso8601(w.env.clock.now() - ago)))}};
        };
        w.workspace.addMember(QStringLiteral("u2"), QStringLiteral("Борис Иванов"), QStringLiteral("member"),
                              {{"email", "boris@quillora.example"}});
        w.workspace.addMember(QStringLiteral("u3"), QStringLiteral("Вера Кузнецова"), QStringLiteral("admin"),
                              {{"email", "vera@quillora.example"}, {"presence", presence("away", 1h)}});
        // Null rather than missing: this card has to do without an address.
        w.workspace.addMember(QStringLiteral("u5"), QStringLiteral("Дарья Морозова"), QStringLiteral("member"),
                              {{"email", nullptr}, {"presence", presence("offline", 3h)}});
        w.workspace.addMember(QStringLiteral("u6"), QStringLiteral("Евгений Соколов"), QStringLiteral("member"),
                              {{"email", "evgeny@quillora.example"}, {"presence", presence("busy", 1h)}});
        w.workspace.addMember(QStringLiteral("u7"), QStringLiteral("Жанна Белова"), QStringLiteral("member"),
                              {{"email", "zhanna@quillora.example"}, {"presence", presence("offline", 30h)}});
        // Leaving out u4 and u8 is what makes the inactive tab empty.
        if (!withInactive)
            return;
        w.workspace.addMember(QStringLiteral("u4"), QStringLiteral("Глеб Орлов"), QStringLiteral("member"),
                              {{"email", "gleb@quillora.example"},
                               {"status", "inactive"},
                               {"deactivatedAt", "2026-03-05T12:00:00Z"}});
        // Inactive without a date, next to u4 that has one.
        w.workspace.addMember(QStringLiteral("u8"), QStringLiteral("Ирина Лебедева"), QStringLiteral("member"),
                              {{"email", "irina@quillora.example"},
                               {"status", "inactive"},
                               {"deactivatedAt", nullptr}});
    }

    // A bearer link, an e-mail invite, a link used twice of ten, a revoked and an expired one.
    void seedInvites()
    {
        // Dates are relative to the world's clock, so the expired invite stays expired whatever
        // that clock is set to.
        const Instant now = w.env.clock.now();
        auto at = [](Instant instant) { return Json(toStd(formatIso8601(instant))); };
        w.workspace.addInvite(QStringLiteral("i1"), {}, {{"label", "Для стажёров"}});
        w.workspace.addInvite(QStringLiteral("i2"), QStringLiteral("olga@partner.example"));
        w.workspace.addInvite(QStringLiteral("i3"), {},
                              {{"label", "Команда поддержки"}, {"maxUses", 10}, {"usedCount", 2}});
        w.workspace.addInvite(QStringLiteral("i4"), {},
                              {{"label", "Старая ссылка"}, {"state", "revoked"}, {"revokedAt", at(now - 24h * 4)}});
        // No state is set here: the expiry two days back alone makes it show as expired.
        w.workspace.addInvite(QStringLiteral("i5"), QStringLiteral("ivan@old-mail.example"),
                              {{"expiresAt", at(now - 24h * 2)}});
    }

    void signIn(const QStringList &capabilities) { w.signIn(capabilities); }

    // The returned model has no owner yet: one test passes it to the members model, the other
    // wraps it in a unique_ptr. Its callback writes to this world's list of copied texts, so it
    // must not outlive the world.
    WorkspaceInvitesModel *newInvites()
    {
        return new WorkspaceInvitesModel(*w.invites, *w.auth, overlays.host, w.urls,
                                         [this](const QString &t) { w.copied << t; }, w.h.clock);
    }

    // Declared before overlays, so it is built first and destroyed last.
    ScreensWorld w;
    InstalledOverlays overlays;
};

// What draw() needs for one picture. Either function may be left empty: prepare brings the loaded
// screen into the wanted state, inspect is for checks on its items.
struct Picture {
    QString name;
    QSize size = kWide;
    QUrl source;
    QVariantMap properties;
    std::function<void(QQuickItem &root)> prepare;
    std::function<void(QQuickItem &root)> inspect;
};

// A failed assertion here ends draw() alone, so the caller's loop still disposes its model and
// goes on to the next case.
void draw(RenderHarness &harness, const Themed &theme, const Picture &picture)
{
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(picture.name, QLatin1String(theme.name)).toStdString());
    // render() is done with prepare and inspect when it returns, so the lambdas may hold the
    // case's locals by reference.
    const RenderResult result = harness.render(
        hostFixture(),
        {.size = picture.size,
         .initialProperties = {{QStringLiteral("source"), picture.source},
                               {QStringLiteral("screenProperties"), picture.properties}},
         .screenshotName = shot(picture.name, theme, picture.size),
         .prepare = [&](QQuickItem &root) {
             stillOverlays(root);
             // The screen takes the focus as the window's page stack gives it to a page.
             if (QQuickItem *loader = findItem(root, "screen-loader")) {
                 if (auto *screen = loader->property("item").value<QQuickItem *>())
                     screen->forceActiveFocus();
             }
             // Comes after the focus is set, because some cases type at once and the keys go to
             // the focused item.
             if (picture.prepare)
                 picture.prepare(root);
             // Changes made by prepare are delivered first and the layout then brought up to date;
             // the other way round the picture could show the old positions.
             drain();
             polishAll(root);
         },
         .inspect = picture.inspect});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

class WorkspaceScreensRender : public ::testing::TestWithParam<Themed> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running at all, so an OpenGL run makes no
        // pictures.
        if (openGl())
            GTEST_SKIP() << "drawn by the software run";
        // Set before a screen is loaded, so it comes up in the theme's brightness from the start.
        AppTheme::forEngine(harness.engine())->showBrightness(GetParam().brightness);
    }
    // Shared by all cases of one test, while the worlds are made anew for every case.
    RenderHarness harness;
};

// --- members --------------------------------------------------------------------------------

struct MembersShot {
    const char *name;
    QSize size;
    // Runs before the models exist, to fill the server and sign in.
    std::function<void(ShotWorld &)> seed;
    // Runs within prepare, once the first list has been answered.
    std::function<void(ShotWorld &, WorkspaceMembersModel &)> act;
    // What model.body() must say after act.
    const char *body;
    std::function<void(QQuickItem &, ShotWorld &)> inspect;
};

// Until the store has answered what was asked of it.
void settleMembers(ShotWorld &world)
{
    // Lets a request that was just asked for start; otherwise the phase from the previous answer
    // would pass the check below at once.
    drainEventLoop();
    ASSERT_TRUE(runUntil([&] {
        // An error phase ends the wait as well, which the error case relies on; a further page
        // still loading does not.
        const WorkspaceMembersPhase phase = world.w.admin->phase();
        return phase != WorkspaceMembersPhase::loading && phase != WorkspaceMembersPhase::idle
               && !world.w.admin->isLoadingMore();
    }));
    drainEventLoop();
}

// Each row seeds its own world, lets the first list arrive, applies act if it has one and names
// the body expected after it, so a row that lands on the wrong body fails even if its picture
// looks right.
TEST_P(WorkspaceScreensRender, MembersScreenTabsAndBodies)
{
    const auto seedAll = [](ShotWorld &s) {
        s.seedMembers();
        s.seedInvites();
        s.signIn(kAllCapabilities);
    };
    const MembersShot shots[] = {
        {"active", kWide, seedAll,
         [](ShotWorld &s, WorkspaceMembersModel &model) {
             // A command in flight: its card shows the ring.
             s.w.env.server.hold(QStringLiteral("/v1/workspace/members/u6/role"));
             // The role request is held beforehand, so u6 stays busy while the picture is taken.
             model.run(QStringLiteral("u6"), QStringLiteral("promote"));
             ASSERT_TRUE(s.w.env.server.waitForHeld(1, QStringLiteral("/v1/workspace/members/u6/role")));
         },
         "list",
         [](QQuickItem &root, ShotWorld &) {
             QQuickItem *card = findItem(root, "workspace-member-u3");
             ASSERT_NE(card, nullptr);
             EXPECT_EQ(findIn(card, QStringLiteral("workspace-member-badge-text"))->property("text").toString(),
                       QStringLiteral("Админ"));
             EXPECT_EQ(findIn(card, QStringLiteral("workspace-member-avatar"))->width(), 44);
             QQuickItem *busy = findItem(root, "workspace-member-u6");
             EXPECT_TRUE(findIn(busy, QStringLiteral("workspace-member-busy"))->isVisible());
             // The search field stops growing at 720 although the window is 1280 wide.
             EXPECT_LE(findItem(root, "workspace-members-search")->width(), 720);
             EXPECT_TRUE(findItem(root, "create-invite")->isVisible());
         }},
        {"active", kNarrow, seedAll, {}, "list", {}},
        {"inactive", kWide, seedAll,
         [](ShotWorld &s, WorkspaceMembersModel &model) {
             model.selectTab(QStringLiteral("inactive"));
             // Choosing a tab may ask the store again, so its answer is awaited once more.
             settleMembers(s);
         },
         "list",
         [](QQuickItem &root, ShotWorld &) {
             QQuickItem *card = findItem(root, "workspace-member-u4");
             ASSERT_NE(card, nullptr);
             EXPECT_EQ(findIn(card, QStringLiteral("workspace-member-badge-text"))->property("text").toString(),
                       QStringLiteral("Отключён"));
             // Inactive colleagues are dimmed to 0.55; the same value marks revoked and expired
             // invites.
             EXPECT_DOUBLE_EQ(findIn(card, QStringLiteral("workspace-member-avatar"))->opacity(), 0.55);
             EXPECT_TRUE(findIn(card, QStringLiteral("workspace-member-subtitle"))
                             ->property("text").toString().startsWith(QStringLiteral("Доступ закрыт ")));
             EXPECT_FALSE(findItem(root, "create-invite")->isVisible());
         }},
        {"invited", kWide, seedAll,
         [](ShotWorld &s, WorkspaceMembersModel &model) {
             model.selectTab(QStringLiteral("invited"));
             drainEventLoop();
             // This tab is filled by the invites store, so settleMembers(), which watches the
             // members store, would not do.
             ASSERT_TRUE(runUntil([&] { return s.w.invites->phase() == WorkspaceInvitesPhase::ready; }));
         },
         "invites",
         [](QQuickItem &root, ShotWorld &) {
             EXPECT_EQ(textOf(root, "invite-title-i2"), QStringLiteral("olga@partner.example"));
             EXPECT_EQ(textOf(root, "invite-uses-i3"), QStringLiteral("Вошли 2 из 10"));
         }},
        {"no-results", kWide, seedAll,
         [](ShotWorld &s, WorkspaceMembersModel &model) {
             model.search(QStringLiteral("Щукин"));
             // The search waits for the debounce time on the fake clock; without this step no
             // query would be sent and the old list would stay.
             s.w.h.clock.advance(kWorkspaceMembersSearchDebounce);
             settleMembers(s);
         },
         "noResults", {}},
        {"empty", kWide,
         [](ShotWorld &s) {
             s.seedMembers(false);
             s.signIn(kAllCapabilities);
         },
         [](ShotWorld &s, WorkspaceMembersModel &model) {
             model.selectTab(QStringLiteral("inactive"));
             settleMembers(s);
         },
         "empty",
         [](QQuickItem &root, ShotWorld &) {
             EXPECT_EQ(findItem(root, "workspace-members-message")->property("title").toString(),
                       QStringLiteral("Отключённых нет"));
         }},
        {"error", kWide,
         [](ShotWorld &s) {
             s.seedMembers();
             s.signIn({QStringLiteral("workspace.members.read")});
             // Set after signing in and before the model exists, so the one failure meets the
             // members list.
             s.w.env.server.failNext(QStringLiteral("/v1/workspace/members"), 500);
         },
         {}, "error",
         [](QQuickItem &root, ShotWorld &) {
             EXPECT_EQ(findItem(root, "workspace-members-message")->property("title").toString(),
                       QStringLiteral("Не удалось загрузить участников"));
             EXPECT_TRUE(findItem(root, "workspace-members-retry")->isVisible());
         }},
        {"menu", kWide, seedAll,
         [](ShotWorld &, WorkspaceMembersModel &model) {
             // Opens over the list, so the body stays list and the menu is counted as one overlay
             // request.
             model.openMenu(QStringLiteral("u2"), 640, 250);
             drainEventLoop();
         },
         "list",
         [](QQuickItem &, ShotWorld &s) {
             // A plain member's menu: promote and deactivate, nothing else.
             EXPECT_EQ(s.overlays.host.requests()->rowCount(), 1);
         }},
    };
    for (const MembersShot &m : shots) {
        ShotWorld world(harness);
        m.seed(world);
        // The members model gets the invites model too, since its invited tab shows that list.
        auto *invites = world.newInvites();
        WorkspaceMembersModel model(*world.w.admin, *world.w.auth, world.overlays.host, invites,
                                    world.w.h.clock);
        draw(harness, GetParam(),
             {.name = QStringLiteral("workspace-members-") + QLatin1String(m.name),
              .size = m.size,
              .source = screenSource("WorkspaceMembersScreen.qml"),
              .properties = {{QStringLiteral("model"), object(&model)}},
              .prepare = [&](QQuickItem &) {
                  settleMembers(world);
                  if (m.act)
                      m.act(world, model);
                  // Signals raised by act arrive before the body is compared.
                  drainEventLoop();
                  EXPECT_EQ(model.body(), QLatin1String(m.body));
              },
              .inspect = [&](QQuickItem &root) {
                  if (m.inspect)
                      m.inspect(root, world);
                  // Whatever the picture left open closes without an answer.
                  world.w.env.server.release();
                  // Closes the menu where a row opened one; elsewhere it has nothing to close.
                  sendKey(*root.window(), Qt::Key_Escape);
                  drainEventLoop();
              }});
        // Disposed while the world still stands, and drained so that late answers are handled
        // before it is torn down.
        model.dispose();
        drainEventLoop();
    }
}

// --- invites --------------------------------------------------------------------------------

TEST_P(WorkspaceScreensRender, InviteListAndItsSheets)
{
    struct Case {
        const char *name;
        QStringList capabilities;
        // Whether the server has invites at all; forbidden has them, so its body comes from the
        // missing right, not from an empty list.
        bool invites;
        std::function<void(ShotWorld &, WorkspaceInvitesModel &)> act;
        const char *body;
        const char *overlayKey; // the sheet drawn over the list; "" for none
    };
    const QStringList readOnly{QStringLiteral("workspace.members.read")};
    const Case cases[] = {
        {"list", kAllCapabilities, true, {}, "list", ""},
        {"empty", kAllCapabilities, false, {}, "empty", ""},
        {"forbidden", readOnly, true, {}, "forbidden", ""},
        {"create-sheet", kAllCapabilities, true,
         [](ShotWorld &, WorkspaceInvitesModel &model) { model.createInvitation(); }, "list",
         "invite-create-sheet"},
        {"hold-sheet", kAllCapabilities, true,
         [](ShotWorld &s, WorkspaceInvitesModel &model) {
             // A link made here is known to this device: the sheet offers every action.
             test::waitFor(s.w.invites->create(QStringLiteral("new@partner.example"),
                                               QStringLiteral("Новый дизайнер")));
             // Checked first because the next lines read the id out of this optional.
             ASSERT_TRUE(s.w.invites->lastCreated());
             drainEventLoop();
             model.openActions(s.w.invites->lastCreated()->invite.id);
         },
         "list", "invite-hold-sheet"},
    };
    for (const Case &c : cases) {
        ShotWorld world(harness);
        if (c.invites)
            world.seedInvites();
        world.signIn(c.capabilities);
        WorkspaceInvitesModel *model = world.newInvites();
        // Takes ownership of the model that newInvites() returned; it is declared after world and
        // so destroyed before it.
        std::unique_ptr<WorkspaceInvitesModel> owned(model);
        draw(harness, GetParam(),
             {.name = QStringLiteral("workspace-invites-") + QLatin1String(c.name),
              .source = screenSource("WorkspaceInvitesScreen.qml"),
              .properties = {{QStringLiteral("model"), object(model)}},
              .prepare = [&](QQuickItem &root) {
                  drainEventLoop();
                  // Without the right to read, the list may never become ready, so that case
                  // passes at once and goes on to the body check.
                  ASSERT_TRUE(runUntil([&] {
                      return !model->canRead()
                             || world.w.invites->phase() == WorkspaceInvitesPhase::ready;
                  }));
                  if (c.act)
                      c.act(world, *model);
                  drainEventLoop();
                  EXPECT_EQ(model->body(), QLatin1String(c.body));
                  // An overlay may need several turns of the event loop to appear, so it is polled
                  // for rather than looked up once.
                  if (*c.overlayKey)
                      EXPECT_TRUE(runUntil([&] { return findItem(root, c.overlayKey) != nullptr; }));
              },
              .inspect = [&](QQuickItem &root) {
                  if (QLatin1String(c.name) == QLatin1String("list")) {
                      // Dimmed: revoked and expired; in full: the active ones.
                      EXPECT_DOUBLE_EQ(findItem(root, "invite-i4")->opacity(), 0.55);
                      // i5 was not revoked: its passed expiry dims it like the revoked i4.
                      EXPECT_DOUBLE_EQ(findItem(root, "invite-i5")->opacity(), 0.55);
                      EXPECT_DOUBLE_EQ(findItem(root, "invite-i1")->opacity(), 1.0);
                      EXPECT_TRUE(textOf(root, "invite-until-i4").startsWith(QStringLiteral("отозвана ")));
                      EXPECT_TRUE(textOf(root, "invite-until-i5").startsWith(QStringLiteral("истекла ")));
                  }
                  if (QLatin1String(c.name) == QLatin1String("create-sheet")) {
                      // The sheet's answer reaches the store: an e-mail typed into the focused
                      // field and Enter create the invite.
                      QQuickItem *email = findIn(root.window()->contentItem(), QStringLiteral("invite-email"));
                      ASSERT_NE(email, nullptr);
                      EXPECT_TRUE(email->property("focused").toBool());
                      // The letters travel as the event's text with an unknown key code, so any
                      // character can be typed, whatever key it sits on.
                      for (const QChar ch : QStringLiteral("new@partner.example"))
                          sendKey(*root.window(), Qt::Key_unknown, Qt::NoModifier, QString(ch));
                      sendKey(*root.window(), Qt::Key_Return);
                      // The create request is still under way when the key press returns, so the
                      // result is awaited before it is read.
                      ASSERT_TRUE(runUntil([&] { return world.w.invites->lastCreated().has_value(); }));
                      EXPECT_EQ(world.w.invites->lastCreated()->invite.email,
                                std::optional(QStringLiteral("new@partner.example")));
                  }
                  if (QLatin1String(c.name) == QLatin1String("forbidden"))
                      EXPECT_NE(findItem(root, "invites-forbidden"), nullptr);
                  if (QLatin1String(c.name) == QLatin1String("hold-sheet")) {
                      const QString id = world.w.invites->lastCreated()->invite.id;
                      for (const QString &key : {QStringLiteral("hold-share-"), QStringLiteral("hold-resend-"),
                                                 QStringLiteral("hold-revoke-")})
                          EXPECT_NE(findIn(root.window()->contentItem(), key + id), nullptr) << key.toStdString();
                  }
                  // Escape closes whatever sheet is still open before the model goes.
                  sendKey(*root.window(), Qt::Key_Escape);
                  drainEventLoop();
              }});
        model->dispose();
        drainEventLoop();
    }
}

// --- the invite offer -----------------------------------------------------------------------

TEST_P(WorkspaceScreensRender, InviteOfferInEachPhase)
{
    struct Case {
        const char *name;
        bool signedIn;
        // False offers 43 x characters instead of the token: the right length, but unknown to the
        // server.
        bool knownToken;
        const char *hold;     // a route held while the picture is taken
        const char *failJoin; // "": the join is not failed
        bool join;
        InviteInboxPhase phase;
        const char *title;
    };
    // No title for previewing, as the name is not known until the answer comes. The last row
    // differs from the joining one in that its request is answered with a failure and not held.
    const Case cases[] = {
        {"previewing", true, true, "/v1/workspace/invites/preview", "", false,
         InviteInboxPhase::previewing, ""},
        {"needs-sign-in", false, true, "", "", false, InviteInboxPhase::needsSignIn, "Студия «Север»"},
        {"ready", true, true, "", "", false, InviteInboxPhase::ready, "Студия «Север»"},
        {"joining", true, true, "/v1/workspace/invites/accept", "", true, InviteInboxPhase::joining,
         "Студия «Север»"},
        {"invalid", true, false, "", "", false, InviteInboxPhase::invalid, "Ссылка не работает"},
        {"failed", true, true, "", "/v1/workspace/invites/accept", true, InviteInboxPhase::failed,
         "Не получилось"},
    };
    for (const Case &c : cases) {
        ShotWorld world(harness);
        world.w.workspace.workspaceName = QStringLiteral("Студия «Север»");
        const QString token = world.w.workspace.addInvite(QStringLiteral("i1"));
        if (c.signedIn)
            world.signIn(kAllCapabilities);
        ScreensWorld &w = world.w;
        // The adopt callback does nothing: what is pictured ends with the offer.
        InviteInbox inbox(w.invitesApi, [&w] { return w.token(); },
                          [](QString) -> QCoro::Task<> { co_return; });
        InviteOfferModel offer(inbox);
        draw(harness, GetParam(),
             {.name = QStringLiteral("invite-offer-") + QLatin1String(c.name),
              .source = screenSource("InviteOffer.qml"),
              .properties = {{QStringLiteral("model"), object(&offer)}},
              .prepare = [&](QQuickItem &) {
                  // Holds just the preview. The route of a join case is held later, after its
                  // preview has come through.
                  if (*c.hold && !c.join)
                      w.env.server.hold(QString::fromLatin1(c.hold));
                  // Spawned, not awaited: with the preview held, waiting for the offer would never
                  // end.
                  spawn(inbox.offer(c.knownToken ? token : QStringLiteral("x").repeated(43)), "offer");
                  if (c.join) {
                      // A join needs the previewed offer, so ready must come first; after that the
                      // accept is held or failed.
                      ASSERT_TRUE(runUntil([&] { return inbox.phase() == InviteInboxPhase::ready; }));
                      if (*c.hold)
                          w.env.server.hold(QString::fromLatin1(c.hold));
                      if (*c.failJoin)
                          w.env.server.failNext(QString::fromLatin1(c.failJoin), 500);
                      spawn(inbox.join(), "join");
                  }
                  ASSERT_TRUE(runUntil([&] { return inbox.phase() == c.phase; }));
                  drainEventLoop();
              },
              .inspect = [&](QQuickItem &root) {
                  EXPECT_TRUE(offer.visible());
                  QQuickItem *card = findItem(root, "invite-offer");
                  ASSERT_NE(card, nullptr);
                  EXPECT_LE(card->width(), 360);
                  if (*c.title) {
                      // Two phases show a problem heading, the others the workspace's name; the
                      // item is chosen to match.
                      const char *key = c.phase == InviteInboxPhase::invalid
                                                || c.phase == InviteInboxPhase::failed
                                            ? "invite-problem"
                                            : "invite-workspace";
                      EXPECT_EQ(textOf(root, key), QString::fromUtf8(c.title));
                  }
                  // A join under way cannot be dismissed from the card, although InviteInbox
                  // itself allows it.
                  if (c.phase == InviteInboxPhase::joining)
                      EXPECT_FALSE(findItem(root, "dismiss-invite-offer")->isEnabled());
                  // Lets the held request finish, so that the spawned calls can end before the
                  // inbox goes.
                  w.env.server.release();
              }});
        inbox.dispose();
        drainEventLoop();
    }
}

// --- the switcher ---------------------------------------------------------------------------

// Ann's workspaces in the session's order: the current one, one with an emoji first, one
// pending deletion, and one where she has no right to delete.
void signInWithWorkspaces(ShotWorld &world)
{
    ScreensWorld &w = world.w;
    FakeAuthState &auth = w.env.auth;
    auth.addWorkspace(QStringLiteral("w2"), QStringLiteral("🚀 Ракета"));
    auth.addWorkspace(QStringLiteral("w3"), QStringLiteral("Архив 2025"), true);
    // The label counts whole days: 12 days and 5 hours read as 12.
    auth.workspace(QStringLiteral("w3"))->purgeAt = w.env.clock.now() + 24h * 12 + 5h;
    // A blank name, which the list has to cope with.
    auth.addWorkspace(QStringLiteral("w5"), QStringLiteral("  "));
    // The lifecycle routes know the workspaces too.
    for (const char *id : {"w2", "w3", "w5"})
        w.workspace.addWorkspace(QString::fromLatin1(id), auth.workspace(QString::fromLatin1(id))->name.value_or(QString()),
                                 auth.workspace(QString::fromLatin1(id))->pendingDeletion);
    // Memberships come before the sign-in, which is when the session takes them in. Four of them
    // give the subtitle its number.
    auth.addMembership(w.me, QStringLiteral("w1"), QStringLiteral("owner"), kAllCapabilities);
    auth.addMembership(w.me, QStringLiteral("w2"), QStringLiteral("admin"), kAllCapabilities);
    auth.addMembership(w.me, QStringLiteral("w3"), QStringLiteral("owner"), kAllCapabilities);
    // No capabilities are passed, so this is the workspace she may not delete.
    auth.addMembership(w.me, QStringLiteral("w5"), QStringLiteral("guest"));
    test::waitFor(w.auth->signInWithPassword(QStringLiteral("ann@example.com"),
                                             QStringLiteral("correct horse")));
    ASSERT_EQ(w.auth->status(), AuthStatus::Authenticated);
}

TEST_P(WorkspaceScreensRender, SwitcherListAndBusy)
{
    struct Case {
        const char *name;
        QSize size;
        bool busy;
    };
    const Case cases[] = {{"list", kWide, false}, {"list", kNarrow, false}, {"busy", kWide, true}};
    for (const Case &c : cases) {
        ShotWorld world(harness);
        signInWithWorkspaces(world);
        ScreensWorld &w = world.w;
        // The lambdas refer to this case's world, so the model made from the scope must be gone
        // before it.
        WorkspaceSwitcherModel::Scope scope;
        scope.api = &w.workspacesApi;
        scope.sessionToken = [&w] { return w.token(); };
        scope.revalidate = [&w] { return w.auth->revalidate(); };
        WorkspaceSwitcherModel model(*w.auth, std::move(scope), world.overlays.host, w.pages,
                                     w.env.clock);
        draw(harness, GetParam(),
             {.name = QStringLiteral("workspace-switcher-") + QLatin1String(c.name),
              .size = c.size,
              .source = screenSource("WorkspaceSwitcherScreen.qml"),
              .properties = {{QStringLiteral("model"), object(&model)}},
              .prepare = [&](QQuickItem &) {
                  if (!c.busy)
                      return;
                  // Held before restore() is called, so the model stays busy with w3 until inspect
                  // releases it.
                  w.env.server.hold(QStringLiteral("/v1/workspaces/w3/restore"));
                  model.restore(QStringLiteral("w3"));
                  ASSERT_TRUE(w.env.server.waitForHeld(1, QStringLiteral("/v1/workspaces/w3/restore")));
                  drainEventLoop();
              },
              .inspect = [&](QQuickItem &root) {
                  // w1, w2, w3 and w5: the one pending deletion counts as well.
                  EXPECT_EQ(model.subtitle(), QStringLiteral("4 пространства"));
                  QQuickItem *rocket = findItem(root, "workspace-choice-w2");
                  ASSERT_NE(rocket, nullptr);
                  EXPECT_NE(findItem(root, "workspace-choice-active"), nullptr);
                  // Present and visible is required when idle; when busy, absent or hidden both
                  // count as gone.
                  EXPECT_EQ(findItem(root, "workspace-restore-w3") != nullptr
                                && findItem(root, "workspace-restore-w3")->isVisible(),
                            !c.busy);
                  // The command is on w3, yet the delete button of w2 goes too: one command takes
                  // away another workspace's action.
                  EXPECT_EQ(findItem(root, "workspace-delete-w2") != nullptr
                                && findItem(root, "workspace-delete-w2")->isVisible(),
                            !c.busy);
                  EXPECT_EQ(textOf(root, "workspace-going-label"),
                            QStringLiteral("Удаляется — осталось 12 дней"));
                  w.env.server.release();
                  drainEventLoop();
              }});
        model.dispose();
        drainEventLoop();
    }
}

// --- onboarding and creation ----------------------------------------------------------------

TEST_P(WorkspaceScreensRender, OnboardingGate)
{
    struct Case {
        const char *name;
        QSize size;
        // Whether Ann belongs to workspaces that are pending deletion and can still be restored.
        bool recoverable;
    };
    const Case cases[] = {{"none", kWide, false},
                          {"recoverable", kWide, true},
                          {"recoverable", kNarrow, true}};
    for (const Case &c : cases) {
        ShotWorld world(harness);
        ScreensWorld &w = world.w;
        // Without this block she belongs to no workspace at all; with it, to two that are both
        // going. Neither gives her one to work in, so the status below is the same.
        if (c.recoverable) {
            w.env.auth.addWorkspace(QStringLiteral("w3"), QStringLiteral("Архив 2025"), true);
            w.env.auth.workspace(QStringLiteral("w3"))->purgeAt = w.env.clock.now() + 24h * 22 + 2h;
            w.env.auth.addWorkspace(QStringLiteral("w4"), QStringLiteral("Мастерская"), true);
            // Under a day left, unlike the 22 days of the other.
            w.env.auth.workspace(QStringLiteral("w4"))->purgeAt = w.env.clock.now() + 20h;
            w.env.auth.addMembership(w.me, QStringLiteral("w3"), QStringLiteral("owner"), kAllCapabilities);
            w.env.auth.addMembership(w.me, QStringLiteral("w4"), QStringLiteral("owner"), kAllCapabilities);
        }
        test::waitFor(w.auth->signInWithPassword(QStringLiteral("ann@example.com"),
                                                 QStringLiteral("correct horse")));
        ASSERT_EQ(w.auth->status(), AuthStatus::WorkspaceMissing);
        int creations = 0;
        // Creating is reduced to a counter: the gate asks for it, and no form is opened.
        WorkspaceOnboarding gate(*w.auth, w.workspacesApi, [&] { ++creations; }, &world.overlays.host,
                                 w.env.clock);
        draw(harness, GetParam(),
             {.name = QStringLiteral("workspace-onboarding-") + QLatin1String(c.name),
              .size = c.size,
              .source = screenSource("WorkspaceOnboardingScreen.qml"),
              .properties = {{QStringLiteral("gate"), object(&gate)}},
              .prepare = {},
              .inspect = [&](QQuickItem &root) {
                  EXPECT_EQ(textOf(root, "onboarding-title"), QStringLiteral("Нет рабочего пространства"));
                  // A restore button is there exactly when there is something to restore.
                  EXPECT_EQ(findItem(root, "onboarding-restore-w3") != nullptr, c.recoverable);
                  // The create button has the focus: Enter creates.
                  QQuickItem *create = findItem(root, "onboarding-create-workspace");
                  ASSERT_NE(create, nullptr);
                  EXPECT_TRUE(create->hasActiveFocus());
                  sendKey(*root.window(), Qt::Key_Return);
                  EXPECT_EQ(creations, 1);
              }});
        gate.dispose();
        drainEventLoop();
    }
}

TEST_P(WorkspaceScreensRender, CreationFormReadyAndFailed)
{
    // Both pictures start from the same typed name; the second adds a submission that fails.
    for (const bool failed : {false, true}) {
        ShotWorld world(harness);
        world.signIn(kAllCapabilities);
        ScreensWorld &w = world.w;
        WorkspaceCreationModel form(
            w.workspacesApi, [&w] { return w.token(); },
            [](std::optional<CreatedWorkspace>) -> QCoro::Task<> { co_return; });
        draw(harness, GetParam(),
             {.name = QStringLiteral("workspace-create-") + (failed ? QStringLiteral("error")
                                                                    : QStringLiteral("ready")),
              .source = screenSource("WorkspaceCreationScreen.qml"),
              .properties = {{QStringLiteral("form"), object(&form)}},
              .prepare = [&](QQuickItem &root) {
                  QQuickItem *field = findItem(root, "onboarding-name");
                  ASSERT_NE(field, nullptr);
                  // The field has the focus from the start: typing goes into it.
                  ASSERT_TRUE(field->property("focused").toBool());
                  for (const QChar ch : QStringLiteral("Студия «Север»"))
                      sendKey(*root.window(), Qt::Key_unknown, Qt::NoModifier, QString(ch));
                  EXPECT_EQ(form.name(), QStringLiteral("Студия «Север»"));
                  EXPECT_TRUE(form.ready());
                  if (!failed)
                      return;
                  // Makes the one request sent by Enter fail, so the form has an error to show.
                  w.lifecycleClient.offline = 1;
                  sendKey(*root.window(), Qt::Key_Return);
                  // Both conditions, because an error text alone could be seen while the form is
                  // still busy.
                  ASSERT_TRUE(runUntil([&] { return !form.busy() && !form.error().isEmpty(); }));
              },
              .inspect = [&](QQuickItem &root) {
                  // The error item exists in both pictures; its visibility is what differs.
                  QQuickItem *error = findItem(root, "onboarding-error");
                  ASSERT_NE(error, nullptr);
                  EXPECT_EQ(error->isVisible(), failed);
                  // After a failure the button is enabled again, so the same name can be sent once
                  // more.
                  EXPECT_TRUE(findItem(root, "onboarding-create")->isEnabled());
              }});
    }
}

// --- the delete dialog ----------------------------------------------------------------------

TEST_P(WorkspaceScreensRender, DeleteDialogTypingAndMatched)
{
    for (const bool matched : {false, true}) {
        ShotWorld world(harness);
        signInWithWorkspaces(world);
        ScreensWorld &w = world.w;
        // The switcher beneath, as it opens the dialog; the answer is this test's.
        WorkspaceSwitcherModel switcher(*w.auth, {}, world.overlays.host, w.pages, w.env.clock);
        // Optional because the dialog is asked in prepare, but the answer is read in inspect, so
        // it has to live outside both.
        std::optional<Pending<bool>> answer;
        draw(harness, GetParam(),
             {.name = QStringLiteral("workspace-delete-") + (matched ? QStringLiteral("matched")
                                                                     : QStringLiteral("typing")),
              .source = screenSource("WorkspaceSwitcherScreen.qml"),
              .properties = {{QStringLiteral("model"), object(&switcher)}},
              .prepare = [&](QQuickItem &root) {
                  // Six members including the person asked, which the text turns into 6 - 1 = 5
                  // others.
                  answer.emplace(WorkspaceDeleteDialog::ask(world.overlays.host, 6,
                                                            QStringLiteral("Студия «Север»")));
                  // The keys typed below need the name field, which may appear some turns after
                  // the question.
                  ASSERT_TRUE(runUntil([&] { return findItem(root, "workspace-delete-name") != nullptr; }));
                  drainEventLoop();
                  // The comparison ignores surrounding spaces and letter case, so the odd spelling
                  // matches; the first word alone does not.
                  const QString typed = matched ? QStringLiteral("  студия «СЕВЕР» ") : QStringLiteral("Студия");
                  for (const QChar ch : typed)
                      sendKey(*root.window(), Qt::Key_unknown, Qt::NoModifier, QString(ch));
                  drainEventLoop();
              },
              .inspect = [&](QQuickItem &root) {
                  QQuickItem *submit = findItem(root, "workspace-delete-submit");
                  ASSERT_NE(submit, nullptr);
                  EXPECT_EQ(submit->isEnabled(), matched);
                  EXPECT_EQ(textOf(root, "workspace-delete-first"),
                            QStringLiteral("Пространство перестанет быть доступно вам и ещё 5 участникам. "
                                           "Их согласия не спрашивают."));
                  // Enter confirms only once the name matches.
                  sendKey(*root.window(), Qt::Key_Return);
                  drainEventLoop();
                  // Still pending for the partial name, which is what shows that Enter was ignored
                  // there.
                  EXPECT_EQ(answer->isDone(), matched);
                  if (!matched) {
                      // Escape answers false, which also ends the pending task before the dialog's
                      // world is torn down.
                      sendKey(*root.window(), Qt::Key_Escape);
                      ASSERT_TRUE(answer->waitDone());
                  }
                  EXPECT_EQ(answer->value(), matched);
              }});
        switcher.dispose();
        drainEventLoop();
    }
}

// The theme's name becomes the suffix of the test name; GoogleTest requires it to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Themes, WorkspaceScreensRender, ::testing::ValuesIn(kThemes),
                         [](const ::testing::TestParamInfo<Themed> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
