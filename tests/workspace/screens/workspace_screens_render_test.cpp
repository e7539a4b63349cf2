// The workspace screens drawn in both themes over the real stores and clients against the fake
// server: the members screen in each body (and narrow), the invites tab with its sheets, the
// invite offer in each phase, the switcher, the onboarding gate, the creation form and the
// delete dialog; with their keys, texts, sizes and keyboard rules.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/presentation/invite_offer_model.h"
#include "features/workspace/presentation/workspace_creation_model.h"
#include "features/workspace/presentation/workspace_delete_dialog.h"
#include "features/workspace/presentation/workspace_members_model.h"
#include "features/workspace/presentation/workspace_switcher_model.h"
#include "render_harness.h"
#include "routing/workspace_onboarding.h"
#include "screens_fixture.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral(QUILLORA_WORKSPACE_TEST_QML_DIR "/ScreenHost.qml");
const QString kScreens = QStringLiteral("qrc:/Quillora/features/workspace/presentation/");

QString shot(const QString &base, const Themed &theme, const char *suffix = "")
{
    return pictureName(QStringLiteral("%1%2-%3").arg(base, QLatin1String(suffix), QLatin1String(theme.name)));
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

QString textOf(QQuickItem &root, const char *key)
{
    QQuickItem *item = findItem(root, key);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(key));
}

void type(QQuickItem &root, const QString &text)
{
    QTest::keyClicks(root.window(), text);
    drainEventLoop();
}

// One world per picture: the signed-in person, the members and invites of the demo team.
struct RenderWorld {
    explicit RenderWorld(RenderHarness &harness, const QStringList &capabilities = kAllCapabilities)
        : installed(harness)
    {
        w.workspace.addMember(QStringLiteral("u2"), QStringLiteral("Борис Орлов"), QStringLiteral("admin"));
        w.workspace.addMember(QStringLiteral("u3"), QStringLiteral("Вера Ким"));
        w.workspace.addMember(QStringLiteral("u4"), QStringLiteral("Глеб Титов"), QStringLiteral("member"),
                              {{"email", nullptr}, {"presence", {{"status", "away"}, {"lastSeenAt", nullptr}}}});
        w.workspace.addMember(QStringLiteral("u5"), QStringLiteral("Дина Лебедева"), QStringLiteral("member"),
                              {{"status", "inactive"}, {"deactivatedAt", "2026-03-05T12:00:00Z"}});
        w.signIn(capabilities);
    }
    OverlayHost &overlays() { return installed.host; }

    ScreensWorld w;
    InstalledOverlays installed;
};

struct MembersShot {
    const char *name;
    QSize size;
    const char *suffix;
};

TEST(WorkspaceScreensRender, MembersScreenInEachBody)
{
    RenderHarness harness;
    const MembersShot shots[] = {
        {"active", QSize(1280, 720), ""},     {"active", QSize(480, 800), "-narrow"},
        {"inactive", QSize(1280, 720), ""},   {"invited", QSize(1280, 720), ""},
        {"no-results", QSize(1280, 720), ""}, {"empty", QSize(1280, 720), ""},
        {"error", QSize(1280, 720), ""},      {"menu", QSize(1280, 720), ""},
    };
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const MembersShot &s : shots) {
            const QString name = QLatin1String(s.name);
            SCOPED_TRACE((name + QLatin1String(s.suffix) + u' ' + QLatin1String(theme.name)).toStdString());
            RenderWorld world(harness);
            ScreensWorld &w = world.w;
            if (name == u"invited") {
                w.workspace.addInvite(QStringLiteral("i1"), QStringLiteral("mila@example.com"));
                w.workspace.addInvite(QStringLiteral("i2"), {},
                                      {{"label", "Для стажёров"}, {"maxUses", 10}, {"usedCount", 2}});
            }
            if (name == u"error")
                w.env.server.failNext(QStringLiteral("/v1/workspace/members"), 500);
            if (name == u"empty")
                w.workspace.member(QStringLiteral("u5"))->operator[]("status") = "active";
            auto *invites = new WorkspaceInvitesModel(*w.invites, *w.auth, world.overlays(), w.urls,
                                                      [](const QString &) {}, w.h.clock);
            WorkspaceMembersModel model(*w.admin, *w.auth, world.overlays(), invites, w.h.clock);
            const RenderResult result = harness.render(
                kHost,
                {.size = s.size,
                 .initialProperties = {{QStringLiteral("screen"), kScreens + QStringLiteral("WorkspaceMembersScreen.qml")},
                                       {QStringLiteral("screenProperties"),
                                        QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}}},
                 .screenshotName = shot(QStringLiteral("workspace-members-") + name, theme, s.suffix),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     const auto settled = [&] {
                         return runUntil([&] {
                             return w.admin->phase() != WorkspaceMembersPhase::loading
                                    && w.admin->phase() != WorkspaceMembersPhase::idle;
                         });
                     };
                     ASSERT_TRUE(settled());
                     if (name == u"inactive" || name == u"empty") {
                         model.selectTab(QStringLiteral("inactive"));
                         ASSERT_TRUE(runUntil([&] { return w.admin->filter() == WorkspaceMemberFilter::inactive; }));
                         ASSERT_TRUE(settled());
                     } else if (name == u"invited") {
                         model.selectTab(QStringLiteral("invited"));
                         ASSERT_TRUE(runUntil([&] { return w.invites->phase() == WorkspaceInvitesPhase::ready; }));
                     } else if (name == u"no-results") {
                         model.search(QStringLiteral("Жанна"));
                         w.h.clock.advance(kWorkspaceMembersSearchDebounce);
                         ASSERT_TRUE(runUntil([&] { return w.admin->hasNoResults(); }));
                     } else if (name == u"menu") {
                         QQuickItem *card = findItem(root, "workspace-member-u3");
                         ASSERT_NE(card, nullptr);
                         const QPointF at = centreOf(card);
                         model.openMenu(QStringLiteral("u3"), at.x(), at.y());
                     }
                     drainEventLoop();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     QQuickItem *search = findItem(root, "workspace-members-search");
                     ASSERT_NE(search, nullptr);
                     EXPECT_LE(sceneRect(search).width(), 720);
                     for (const char *tab : {"members-tab-active", "members-tab-inactive", "members-tab-invited"})
                         EXPECT_NE(findItem(root, tab), nullptr) << tab;
                     EXPECT_EQ(accessibleName(findItem(root, "members-tab-inactive")), QStringLiteral("Отключённые"));
                     if (name == u"active") {
                         QQuickItem *invite = findItem(root, "create-invite");
                         ASSERT_NE(invite, nullptr);
                         EXPECT_TRUE(invite->isVisible());
                         EXPECT_EQ(accessibleName(invite), QStringLiteral("Пригласить участников"));
                         QQuickItem *card = findItem(root, "workspace-member-u2");
                         ASSERT_NE(card, nullptr);
                         EXPECT_EQ(findIn(card, QStringLiteral("workspace-member-avatar"))->width(), 44);
                         EXPECT_EQ(findIn(card, QStringLiteral("workspace-member-badge"))->property("visible").toBool(), true);
                         EXPECT_EQ(findIn(card, QStringLiteral("workspace-member-subtitle"))->property("text").toString(),
                                   QStringLiteral("u2@example.com"));
                         // The arrow keys move the strip.
                         QQuickItem *strip = findItem(root, "members-tab-active")->parentItem()->parentItem();
                         strip->forceActiveFocus();
                         sendKey(window, Qt::Key_Right);
                         ASSERT_TRUE(runUntil([&] { return model.currentTab() == u"inactive"; }));
                     }
                     if (name == u"inactive") {
                         QQuickItem *card = findItem(root, "workspace-member-u5");
                         ASSERT_NE(card, nullptr);
                         EXPECT_DOUBLE_EQ(findIn(card, QStringLiteral("workspace-member-avatar"))->opacity(), 0.55);
                         EXPECT_TRUE(findIn(card, QStringLiteral("workspace-member-subtitle"))->property("text")
                                         .toString().startsWith(QStringLiteral("Доступ закрыт ")));
                         EXPECT_FALSE(findItem(root, "create-invite")->isVisible());
                     }
                     if (name == u"invited") {
                         EXPECT_NE(findItem(root, "invite-i1"), nullptr);
                         EXPECT_EQ(textOf(root, "invite-uses-i2"), QStringLiteral("Вошли 2 из 10"));
                     }
                     if (name == u"no-results")
                         EXPECT_EQ(model.messageTitle(), QStringLiteral("Никого не нашли"));
                     if (name == u"error") {
                         QQuickItem *retry = findItem(root, "workspace-members-retry");
                         ASSERT_NE(retry, nullptr);
                         EXPECT_EQ(accessibleName(retry), QStringLiteral("Попробовать снова"));
                     }
                     if (name == u"menu") {
                         // The menu of a plain member: promote and deactivate; Escape closes it.
                         sendKey(window, Qt::Key_Escape);
                         drainEventLoop();
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            model.dispose();
        }
    }
}

TEST(WorkspaceScreensRender, InvitesTabWithItsSheets)
{
    RenderHarness harness;
    const char *states[] = {"list", "empty", "forbidden", "create-sheet", "hold-sheet"};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *state : states) {
            const QString name = QLatin1String(state);
            SCOPED_TRACE((name + u' ' + QLatin1String(theme.name)).toStdString());
            RenderWorld world(harness, name == u"forbidden" ? QStringList{QStringLiteral("workspace.members.read")}
                                                             : kAllCapabilities);
            ScreensWorld &w = world.w;
            const Instant now = w.h.clock.now();
            if (name == u"list" || name == u"hold-sheet") {
                w.workspace.addInvite(QStringLiteral("i1"), QStringLiteral("mila@example.com"),
                                      {{"label", "Миле из дизайна"}});
                w.workspace.addInvite(QStringLiteral("i2"), {}, {{"maxUses", 10}, {"usedCount", 2}});
                w.workspace.addInvite(QStringLiteral("i3"), {},
                                      {{"state", "revoked"}, {"revokedAt", formatIso8601(now - 48h).toStdString()}});
                w.workspace.addInvite(QStringLiteral("i4"), QStringLiteral("old@example.com"),
                                      {{"expiresAt", formatIso8601(now - 24h).toStdString()}});
            }
            WorkspaceInvitesModel model(*w.invites, *w.auth, world.overlays(), w.urls,
                                        [](const QString &) {}, w.h.clock);
            if (name == u"list" || name == u"hold-sheet") {
                // A bearer link made on this device: its link is known here.
                test::waitFor(w.invites->create(std::nullopt, std::nullopt));
            }
            const RenderResult result = harness.render(
                kHost,
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("screen"), kScreens + QStringLiteral("WorkspaceInvitesScreen.qml")},
                                       {QStringLiteral("screenProperties"),
                                        QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}}},
                 .screenshotName = shot(QStringLiteral("workspace-invites-") + name, theme),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     drainEventLoop();
                     ASSERT_TRUE(runUntil([&] { return w.invites->phase() != WorkspaceInvitesPhase::loading; }));
                     if (name == u"create-sheet")
                         model.createInvitation();
                     if (name == u"hold-sheet")
                         model.openActions(w.invites->invites().front().id);
                     drainEventLoop();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     if (name == u"forbidden") {
                         EXPECT_TRUE(findItem(root, "invites-forbidden")->isVisible());
                         EXPECT_EQ(model.body(), QStringLiteral("forbidden"));
                     }
                     if (name == u"empty") {
                         QQuickItem *create = findItem(root, "empty-create-invite");
                         ASSERT_NE(create, nullptr);
                         EXPECT_TRUE(create->isVisible());
                         EXPECT_EQ(accessibleName(create), QStringLiteral("Создать ссылку"));
                     }
                     if (name == u"list") {
                         EXPECT_EQ(textOf(root, "invite-uses-i2"), QStringLiteral("Вошли 2 из 10"));
                         EXPECT_EQ(textOf(root, "invite-email-i1"), QStringLiteral("mila@example.com"));
                         EXPECT_TRUE(textOf(root, "invite-until-i3").startsWith(QStringLiteral("отозвана ")));
                         EXPECT_TRUE(textOf(root, "invite-until-i4").startsWith(QStringLiteral("истекла ")));
                         EXPECT_DOUBLE_EQ(findItem(root, "invite-i3")->opacity(), 0.55);
                         EXPECT_DOUBLE_EQ(findItem(root, "invite-i2")->opacity(), 1.0);
                     }
                     if (name == u"create-sheet") {
                         QQuickItem *create = findItem(root, "confirm-create-invite");
                         ASSERT_NE(create, nullptr);
                         EXPECT_TRUE(create->isEnabled());
                         EXPECT_EQ(textOf(root, "invite-kind"), QStringLiteral("Ссылка на предъявителя"));
                         type(root, QStringLiteral("a@bc"));
                         EXPECT_FALSE(create->isEnabled());
                         EXPECT_EQ(textOf(root, "invite-kind"), QStringLiteral("Уйдёт письмом, сработает только у него"));
                         sendKey(window, Qt::Key_Escape);
                         drainEventLoop();
                         EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspace/invites"), "POST"), 1);
                     }
                     if (name == u"hold-sheet") {
                         const QString id = w.invites->invites().front().id;
                         EXPECT_NE(findItem(root, ("hold-share-" + id).toUtf8().constData()), nullptr);
                         QQuickItem *revoke = findItem(root, ("hold-revoke-" + id).toUtf8().constData());
                         ASSERT_NE(revoke, nullptr);
                         EXPECT_EQ(accessibleName(revoke), QStringLiteral("Отозвать"));
                         EXPECT_FALSE(findItem(root, ("hold-resend-" + id).toUtf8().constData())->isVisible());
                         sendKey(window, Qt::Key_Escape);
                         drainEventLoop();
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            model.dispose();
        }
    }
}

TEST(WorkspaceScreensRender, InviteOfferInEachPhase)
{
    RenderHarness harness;
    const char *phases[] = {"previewing", "needs-sign-in", "ready", "joining", "invalid", "failed"};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *phase : phases) {
            const QString name = QLatin1String(phase);
            SCOPED_TRACE((name + u' ' + QLatin1String(theme.name)).toStdString());
            RenderWorld world(harness);
            ScreensWorld &w = world.w;
            const QString token = w.workspace.addInvite(QStringLiteral("i1"));
            bool signedIn = name != u"needs-sign-in";
            InviteInbox inbox(w.invitesApi, [&]() -> std::optional<QString> {
                return signedIn ? w.token() : std::nullopt;
            }, [](QString) -> QCoro::Task<> { co_return; });
            InviteOfferModel model(inbox);
            const RenderResult result = harness.render(
                kHost,
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("screen"), kScreens + QStringLiteral("InviteOffer.qml")},
                                       {QStringLiteral("screenProperties"),
                                        QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}}},
                 .screenshotName = shot(QStringLiteral("invite-offer-") + name, theme),
                 .prepare = [&](QQuickItem &root) {
                     if (name == u"previewing")
                         w.env.server.hold(QStringLiteral("/v1/workspace/invites/preview"));
                     spawn(inbox.offer(name == u"invalid" ? QStringLiteral("tok_unknown").leftJustified(43, u'x') : token));
                     if (name == u"previewing") {
                         ASSERT_TRUE(w.env.server.waitForHeld(1));
                     } else {
                         ASSERT_TRUE(runUntil([&] { return inbox.phase() != InviteInboxPhase::previewing; }));
                     }
                     if (name == u"joining" || name == u"failed") {
                         if (name == u"joining")
                             w.env.server.hold(QStringLiteral("/v1/workspace/invites/accept"));
                         else
                             w.env.server.failNext(QStringLiteral("/v1/workspace/invites/accept"), 500);
                         model.pressMain();
                         ASSERT_TRUE(runUntil([&] {
                             return name == u"joining" ? inbox.phase() == InviteInboxPhase::joining
                                                       : inbox.phase() == InviteInboxPhase::failed;
                         }));
                     }
                     drainEventLoop();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     QQuickItem *card = findItem(root, "invite-offer");
                     ASSERT_NE(card, nullptr);
                     EXPECT_LE(card->width(), 360);
                     if (name == u"needs-sign-in") {
                         QQuickItem *signIn = findItem(root, "sign-in-for-invite");
                         ASSERT_NE(signIn, nullptr);
                         EXPECT_EQ(accessibleName(signIn), QStringLiteral("Войти"));
                         // Enter presses the main button: the offer steps aside, the token waits.
                         sendKey(window, Qt::Key_Return);
                         drainEventLoop();
                         EXPECT_FALSE(inbox.isShown());
                         EXPECT_TRUE(inbox.hasToken());
                     }
                     if (name == u"ready") {
                         EXPECT_EQ(textOf(root, "invite-workspace"), QStringLiteral("Команда"));
                         sendKey(window, Qt::Key_Escape);
                         drainEventLoop();
                         EXPECT_FALSE(inbox.hasToken()) << "Escape dismisses";
                     }
                     if (name == u"joining") {
                         EXPECT_FALSE(findItem(root, "accept-invite")->isEnabled());
                         sendKey(window, Qt::Key_Escape);
                         EXPECT_EQ(inbox.phase(), InviteInboxPhase::joining) << "not while joining";
                         w.env.server.release();
                     }
                     if (name == u"invalid")
                         EXPECT_EQ(textOf(root, "invite-problem"), QStringLiteral("Ссылка не работает"));
                     if (name == u"failed")
                         EXPECT_EQ(textOf(root, "invite-problem"), QStringLiteral("Не получилось"));
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            w.env.server.clearFaults();
            drainEventLoop();
            inbox.dispose();
        }
    }
}

TEST(WorkspaceScreensRender, SwitcherListBusyAndNarrow)
{
    RenderHarness harness;
    const MembersShot shots[] = {{"list", QSize(1280, 720), ""}, {"list", QSize(480, 800), "-narrow"},
                                 {"busy", QSize(1280, 720), ""}};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const MembersShot &s : shots) {
            const QString name = QLatin1String(s.name);
            SCOPED_TRACE((name + QLatin1String(s.suffix) + u' ' + QLatin1String(theme.name)).toStdString());
            RenderWorld world(harness, {QStringLiteral("workspace.delete")});
            ScreensWorld &w = world.w;
            w.env.auth.addWorkspace(QStringLiteral("w2"), QStringLiteral("Дизайн-студия «Север»"));
            w.env.auth.addWorkspace(QStringLiteral("w3"), QStringLiteral("Старый проект"), true);
            w.env.auth.addMembership(w.me, QStringLiteral("w2"), QStringLiteral("member"));
            w.env.auth.addMembership(w.me, QStringLiteral("w3"), QStringLiteral("owner"));
            w.workspace.addWorkspace(QStringLiteral("w3"), QStringLiteral("Старый проект"), true);
            test::waitFor(w.auth->revalidate());
            WorkspaceSwitcherModel::Scope scope;
            scope.api = &w.workspacesApi;
            scope.sessionToken = [&] { return w.token(); };
            scope.revalidate = [&] { return w.auth->revalidate(); };
            WorkspaceSwitcherModel model(*w.auth, scope, world.overlays(), w.pages, w.env.clock);
            const RenderResult result = harness.render(
                kHost,
                {.size = s.size,
                 .initialProperties = {{QStringLiteral("screen"), kScreens + QStringLiteral("WorkspaceSwitcherScreen.qml")},
                                       {QStringLiteral("screenProperties"),
                                        QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}}},
                 .screenshotName = shot(QStringLiteral("workspace-switcher-") + name, theme, s.suffix),
                 .prepare = [&](QQuickItem &root) {
                     if (name == u"busy") {
                         w.env.server.hold(QStringLiteral("/v1/workspaces/w3/restore"));
                         model.restore(QStringLiteral("w3"));
                         ASSERT_TRUE(w.env.server.waitForHeld(1));
                     }
                     drainEventLoop();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     EXPECT_NE(findItem(root, "workspace-choice-w1"), nullptr);
                     EXPECT_NE(findItem(root, "workspace-choice-active"), nullptr);
                     EXPECT_TRUE(textOf(root, "workspace-going-label").startsWith(QStringLiteral("Удаляется — осталось")));
                     EXPECT_EQ(accessibleName(findItem(root, "workspace-create-entry")), QStringLiteral("Создать пространство"));
                     if (name == u"list") {
                         QQuickItem *remove = findItem(root, "workspace-delete-w1");
                         ASSERT_NE(remove, nullptr);
                         EXPECT_TRUE(remove->isVisible());
                         EXPECT_EQ(accessibleName(remove), QStringLiteral("Удалить пространство"));
                         EXPECT_EQ(accessibleName(findItem(root, "workspace-restore-w3")), QStringLiteral("Восстановить"));
                     } else {
                         EXPECT_FALSE(findItem(root, "workspace-restore-w3")->isVisible());
                         EXPECT_FALSE(findItem(root, "workspace-delete-w1")->isVisible());
                         w.env.server.release();
                         ASSERT_TRUE(runUntil([&] { return !model.lifecycle()->isBusy(); }));
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            model.dispose();
        }
    }
}

TEST(WorkspaceScreensRender, OnboardingGateAndNarrow)
{
    RenderHarness harness;
    const MembersShot shots[] = {{"none", QSize(1280, 720), ""}, {"recoverable", QSize(1280, 720), ""},
                                 {"recoverable", QSize(480, 800), "-narrow"}};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const MembersShot &s : shots) {
            const QString name = QLatin1String(s.name);
            SCOPED_TRACE((name + QLatin1String(s.suffix) + u' ' + QLatin1String(theme.name)).toStdString());
            InstalledOverlays installed(harness);
            ScreensWorld w;
            if (name == u"recoverable") {
                w.env.auth.addWorkspace(QStringLiteral("w9"), QStringLiteral("Команда Роста"), true);
                w.env.auth.addMembership(w.me, QStringLiteral("w9"), QStringLiteral("owner"));
            }
            test::waitFor(w.auth->signInWithPassword(QStringLiteral("ann@example.com"),
                                                     QStringLiteral("correct horse")));
            ASSERT_EQ(w.auth->status(), AuthStatus::WorkspaceMissing);
            int creates = 0;
            WorkspaceOnboarding gate(*w.auth, w.workspacesApi, [&] { ++creates; }, &installed.host, w.env.clock);
            const RenderResult result = harness.render(
                kHost,
                {.size = s.size,
                 .initialProperties = {{QStringLiteral("screen"), kScreens + QStringLiteral("WorkspaceOnboardingScreen.qml")},
                                       {QStringLiteral("screenProperties"),
                                        QVariantMap{{QStringLiteral("gate"), QVariant::fromValue<QObject *>(&gate)}}}},
                 .screenshotName = shot(QStringLiteral("workspace-onboarding-") + name, theme, s.suffix),
                 .prepare = [](QQuickItem &root) { polishAll(root); },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     EXPECT_EQ(textOf(root, "onboarding-title"), QStringLiteral("Нет рабочего пространства"));
                     QQuickItem *create = findItem(root, "onboarding-create-workspace");
                     ASSERT_NE(create, nullptr);
                     EXPECT_EQ(accessibleName(create), QStringLiteral("Создать пространство"));
                     EXPECT_EQ(accessibleName(findItem(root, "onboarding-account-menu")), QStringLiteral("Меню аккаунта"));
                     EXPECT_EQ(findItem(root, "onboarding-restore-w9") != nullptr, name == u"recoverable");
                     EXPECT_TRUE(create->hasActiveFocus());
                     sendKey(window, Qt::Key_Return);
                     EXPECT_EQ(creates, 1);
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            gate.dispose();
        }
    }
}

TEST(WorkspaceScreensRender, CreationReadyAndError)
{
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *state : {"ready", "error"}) {
            const QString name = QLatin1String(state);
            SCOPED_TRACE((name + u' ' + QLatin1String(theme.name)).toStdString());
            RenderWorld world(harness);
            ScreensWorld &w = world.w;
            int completions = 0;
            WorkspaceCreationModel form(w.workspacesApi, [&] { return w.token(); },
                                        [&](std::optional<CreatedWorkspace>) {
                                            ++completions;
                                            return w.auth->revalidate();
                                        });
            const RenderResult result = harness.render(
                kHost,
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("screen"), kScreens + QStringLiteral("WorkspaceCreationScreen.qml")},
                                       {QStringLiteral("screenProperties"),
                                        QVariantMap{{QStringLiteral("form"), QVariant::fromValue<QObject *>(&form)}}}},
                 .screenshotName = shot(QStringLiteral("workspace-create-") + name, theme),
                 .prepare = [&](QQuickItem &root) {
                     type(root, QStringLiteral("Команда Роста"));
                     if (name == u"error") {
                         w.lifecycleClient.offline = 1;
                         sendKey(*root.window(), Qt::Key_Return);
                         ASSERT_TRUE(runUntil([&] { return !form.busy() && !form.error().isEmpty(); }));
                     }
                     drainEventLoop();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *create = findItem(root, "onboarding-create");
                     ASSERT_NE(create, nullptr);
                     EXPECT_EQ(accessibleName(create), QStringLiteral("Создать пространство"));
                     EXPECT_EQ(form.name(), QStringLiteral("Команда Роста"));
                     EXPECT_EQ(findItem(root, "onboarding-error")->isVisible(), name == u"error");
                     if (name == u"ready") {
                         // Enter twice quickly: one request.
                         sendKey(*root.window(), Qt::Key_Return);
                         sendKey(*root.window(), Qt::Key_Return);
                         ASSERT_TRUE(runUntil([&] { return completions == 1 && !form.busy(); }));
                         EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspaces"), "POST"), 1);
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            form.dispose();
        }
    }
}

TEST(WorkspaceScreensRender, DeleteDialogTypingAndMatched)
{
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *state : {"typing", "matched"}) {
            const QString name = QLatin1String(state);
            SCOPED_TRACE((name + u' ' + QLatin1String(theme.name)).toStdString());
            InstalledOverlays installed(harness);
            std::optional<Pending<bool>> answer;
            const RenderResult result = harness.render(
                kHost,
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("screen"), QUrl()}},
                 .screenshotName = shot(QStringLiteral("workspace-delete-") + name, theme),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     answer.emplace(WorkspaceDeleteDialog::ask(installed.host, 6, QStringLiteral("Команда Роста")));
                     drainEventLoop();
                     type(root, name == u"typing" ? QStringLiteral("Команда") : QStringLiteral("команда роста"));
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     QQuickItem *submit = findItem(root, "workspace-delete-submit");
                     ASSERT_NE(submit, nullptr);
                     EXPECT_EQ(accessibleName(submit), QStringLiteral("Удалить"));
                     EXPECT_EQ(submit->isEnabled(), name == u"matched");
                     EXPECT_EQ(textOf(root, "workspace-delete-first"),
                               QStringLiteral("Пространство перестанет быть доступно вам и ещё 5 участникам. "
                                              "Их согласия не спрашивают."));
                     sendKey(window, Qt::Key_Return);
                     drainEventLoop();
                     if (name == u"typing") {
                         EXPECT_FALSE(answer->isDone()) << "Enter before the name matches does nothing";
                         sendKey(window, Qt::Key_Escape);
                         ASSERT_TRUE(answer->waitDone());
                         EXPECT_FALSE(*answer->value());
                     } else {
                         ASSERT_TRUE(answer->waitDone());
                         EXPECT_TRUE(*answer->value());
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

} // namespace
