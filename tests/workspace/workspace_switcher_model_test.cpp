// The switcher, the creation form, the delete dialog's question and the onboarding gate over
// the real sign-in state and workspaces client against the fake server.

#include "features/workspace/data/workspace_lifecycle_controller.h"
#include "features/workspace/presentation/workspace_creation_model.h"
#include "features/workspace/presentation/workspace_delete_dialog.h"
#include "features/workspace/presentation/workspace_switcher_model.h"
#include "routing/workspace_onboarding.h"
#include "screens_fixture.h"

#include "core/async/completer.h"
#include "core/async/spawn.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Runs the switcher, the creation form and the onboarding gate against fake server state, with
// scripted modals and menus giving the person's answers. SwitcherTest starts signed in with three
// workspaces and one page on the stack, so a closed switcher shows as depth 0. Its tests call
// open() first, then act on the model and read the outcome from rows, page depth, toasts and the
// server's request counts. CreationTest drives the form alone with a replaceable completion, and
// the last test signs in to an account whose one workspace is pending deletion.
class SwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The auth state and the workspace state are kept apart, so each workspace is entered in
        // both under the same id and name. The extra true marks w3 as pending deletion.
        w.env.auth.addWorkspace(QStringLiteral("w2"), QStringLiteral("Второе"));
        w.env.auth.addWorkspace(QStringLiteral("w3"), QStringLiteral("Старое"), true);
        w.workspace.addWorkspace(QStringLiteral("w2"), QStringLiteral("Второе"));
        w.workspace.addWorkspace(QStringLiteral("w3"), QStringLiteral("Старое"), true);
        w.signIn({QStringLiteral("workspace.delete")});
        w.env.auth.addMembership(w.me, QStringLiteral("w2"), QStringLiteral("auditor"));
        w.env.auth.addMembership(w.me, QStringLiteral("w3"), QStringLiteral("owner"),
                                 {QStringLiteral("workspace.delete")});
        // The two memberships above are added after the sign-in, so the session has to be read
        // again before the switcher can list three rows.
        test::waitFor(w.auth->revalidate());
        // The switcher is a page over the home screen.
        spawn(w.pages.push(PageRequest{QUrl(QStringLiteral("qrc:/switcher.qml")), {},
                                       QStringLiteral("workspace-switcher")}));
    }
    void TearDown() override
    {
        // Only a test that called open() has a model. The member is declared after the world it is
        // built on, so it is also destroyed before it.
        if (model)
            model->dispose();
    }
    // With withClient false the scope stays empty: no api, no token source and no revalidation,
    // which leaves the model with the session alone.
    void open(bool withClient = true)
    {
        WorkspaceSwitcherModel::Scope scope;
        if (withClient) {
            scope.api = &w.workspacesApi;
            scope.sessionToken = [this] { return w.token(); };
            scope.revalidate = [this]() -> QCoro::Task<> {
                // Counts requests for a revalidation, not finished ones: the lambda is no
                // coroutine itself, it bumps the counter when called and hands on the task.
                ++revalidations;
                return w.auth->revalidate();
            };
        }
        model = std::make_unique<WorkspaceSwitcherModel>(*w.auth, scope, w.overlays, w.pages,
                                                         w.env.clock);
    }
    // Looks a row up by workspace id. An unknown id gives an empty map, whose values read as false
    // or as an empty string, so pair a check for false with one that proves the row is there.
    QVariantMap row(const char *id) const
    {
        for (const QVariant &row : model->rows()) {
            if (row.toMap().value(QStringLiteral("workspaceId")) == QLatin1String(id))
                return row.toMap();
        }
        return {};
    }

    ScreensWorld w;
    std::unique_ptr<WorkspaceSwitcherModel> model;
    int revalidations = 0;
};

TEST_F(SwitcherTest, RowsInTheSessionsOrderWithRoleAndDeletionLabels)
{
    open();
    ASSERT_EQ(model->rows().size(), 3);
    EXPECT_EQ(model->subtitle(), QStringLiteral("3 пространства"));
    const QVariantMap current = row("w1");
    // w1 is the workspace the session is in, so it offers no switch. Its name "Команда" gives the
    // initial "К", and its right to delete is the permission passed to signIn.
    EXPECT_TRUE(current.value("current").toBool());
    EXPECT_EQ(current.value("initial").toString(), QStringLiteral("К"));
    EXPECT_EQ(current.value("subtitle").toString(), QStringLiteral("Владелец"));
    EXPECT_TRUE(current.value("canDelete").toBool());
    EXPECT_FALSE(current.value("canSwitch").toBool());
    // A role without a label of its own is shown by its key. The w2 membership was added without
    // permissions, hence no deletion.
    EXPECT_EQ(row("w2").value("subtitle").toString(), QStringLiteral("auditor"));
    EXPECT_FALSE(row("w2").value("canDelete").toBool());
    const QVariantMap going = row("w3");
    // Pending deletion takes the place of the role: the member is an owner here too, but the row
    // shows the days left. The same state turns restoring on and switching off.
    EXPECT_EQ(going.value("subtitle").toString(), QStringLiteral("Удаляется — осталось 30 дней"));
    EXPECT_TRUE(going.value("canRestore").toBool());
    EXPECT_FALSE(going.value("canSwitch").toBool());
    EXPECT_EQ(model->note(), QStringLiteral("Аккаунт один на все пространства. Переключение меняет "
                                            "только то, что вы видите, — выходить не нужно."));
}

TEST_F(SwitcherTest, ASwitchPopsThePageOnSuccess)
{
    open();
    model->choose(QStringLiteral("w2"));
    // choose() returns before the switch is through; choosingId stays set until then, so its
    // clearing is the signal to wait for.
    ASSERT_TRUE(runUntil([&] { return !model->choosingId(); }));
    EXPECT_EQ(w.pages.depth(), 0) << "the page closed";
    const SessionContext *context = contextOf(w.auth->state());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->workspace.id, QStringLiteral("w2"));
    EXPECT_TRUE(row("w2").value("current").toBool());
}

TEST_F(SwitcherTest, ARefusedSwitchLeavesThePageSilently)
{
    open();
    // runChoose() is the awaitable form of choose(), so the checks can follow directly. The depth
    // stays 1 because the page from SetUp is still open.
    test::waitFor(model->runChoose(QStringLiteral("w1")));
    EXPECT_EQ(w.pages.depth(), 1) << "the current workspace is not a switch";
    // A membership the server no longer knows: preferWorkspace answers false.
    test::waitFor(model->runChoose(QStringLiteral("w3")));
    EXPECT_EQ(w.pages.depth(), 1) << "a workspace pending deletion is not a switch";
    EXPECT_FALSE(model->choosingId());
    EXPECT_TRUE(w.overlays.toasts().isEmpty());
}

TEST_F(SwitcherTest, DeleteAsksWithTheNameAndCountThenRevalidates)
{
    open();
    // The scripted answer must be in place before runRemove() opens the dialog. False is a
    // refusal: the question is recorded, but nothing may reach the server.
    w.overlays.scriptModal(QVariant(false));
    test::waitFor(model->runRemove(QStringLiteral("w1")));
    ASSERT_EQ(w.overlays.modals().size(), 1);
    const ModalRequest &dialog = w.overlays.modals().first();
    EXPECT_EQ(dialog.source, WorkspaceDeleteDialog::source());
    EXPECT_EQ(dialog.properties.value(QStringLiteral("name")).toString(), QStringLiteral("Команда"));
    EXPECT_EQ(dialog.properties.value(QStringLiteral("memberCount")).toInt(), 1);
    // The wildcard covers every workspace id, so zero here rules out a deletion of the wrong
    // workspace as well.
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspaces/*"), "DELETE"), 0);

    w.overlays.scriptModal(QVariant(true));
    test::waitFor(model->runRemove(QStringLiteral("w1")));
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspaces/w1"), "DELETE"), 1);
    // The total covers both runs: the refused one asked for no revalidation, the confirmed one for
    // exactly one.
    EXPECT_EQ(revalidations, 1);
    EXPECT_TRUE(w.overlays.toasts().isEmpty());
}

TEST_F(SwitcherTest, ALifecycleErrorIsToastedOnce)
{
    open();
    w.env.server.failNext(QStringLiteral("/v1/workspaces/w3/restore"), 500);
    model->restore(QStringLiteral("w3"));
    ASSERT_TRUE(runUntil([&] { return !w.overlays.toasts().isEmpty(); }));
    // Gives a second toast the chance to appear before the count is checked; without it the test
    // would stop at the first one.
    drainEventLoop();
    ASSERT_EQ(w.overlays.toasts().size(), 1);
    EXPECT_EQ(w.overlays.toasts().first().tone, AppToastTone::Failure);
    // The error is cleared once it has been shown. That is why the extra changed signal below,
    // which carries no new error, adds no toast.
    EXPECT_FALSE(model->lifecycle()->error());
    emit model->lifecycle()->changed();
    EXPECT_EQ(w.overlays.toasts().size(), 1);
}

TEST_F(SwitcherTest, WithoutTheClientOnlyListingAndSwitching)
{
    open(false);
    // The session still grants workspace.delete for w1 and w3, but without a client there is
    // nothing to carry the action out, so neither is offered. Switching needs only the session.
    EXPECT_FALSE(row("w1").value("canDelete").toBool());
    EXPECT_FALSE(row("w3").value("canRestore").toBool());
    EXPECT_TRUE(row("w2").value("canSwitch").toBool());
    model->create();
    drainEventLoop();
    // The single entry is the switcher page that SetUp pushed itself.
    EXPECT_EQ(w.pages.pushed().size(), 1) << "the create row does nothing";
}

TEST_F(SwitcherTest, TheCreationPrefersTheNewWorkspaceRevalidatesAndPopsToTheFirstPage)
{
    // As the real server does, the creator owns the new workspace from then on.
    w.workspace.onLifecycle = [this](const Json &created, const QString &caller) {
        // Mirrors the created workspace into the auth state. Without the workspace and the owner
        // membership there, the session read after the creation could not list it or move into it.
        const QString id = lenientString(created, "id").value_or(QString());
        w.env.auth.addWorkspace(id, lenientString(created, "name"));
        w.env.auth.addMembership(caller, id, QStringLiteral("owner"));
    };
    open();
    model->create();
    ASSERT_EQ(w.pages.depth(), 2);
    const PageRequest &page = w.pages.pushed().last();
    EXPECT_EQ(page.source, WorkspaceSwitcherModel::creationPageSource());
    // The form travels to the page as a QObject pointer in the page properties, so the test drives
    // the very object the page would show.
    auto *form = qobject_cast<WorkspaceCreationModel *>(
        page.properties.value(QStringLiteral("form")).value<QObject *>());
    ASSERT_TRUE(form);
    form->setName(QStringLiteral("  Новая  "));
    form->create();
    // Two pages are open, the switcher and the form. One popToFirst call takes the depth from 2 to
    // 0, which the count below tells apart from two single pops.
    ASSERT_TRUE(runUntil([&] { return w.pages.depth() == 0; }));
    EXPECT_EQ(w.pages.popToFirstCount(), 1);
    EXPECT_EQ(revalidations, 1);
    const auto body = w.env.server.lastRequest(QStringLiteral("/v1/workspaces"))->jsonBody();
    EXPECT_EQ(lenientString(body, "name"), QStringLiteral("Новая"));
    // The session re-read in the old workspace still lists the new one: the person is in it.
    const SessionContext *session = contextOf(w.auth->state());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->workspace.name, std::optional(QStringLiteral("Новая")));
}

// The default completion: a coroutine that ends at once, for tests that do not care what follows a
// creation.
QCoro::Task<> done()
{
    co_return;
}

class CreationTest : public ::testing::Test {
protected:
    void SetUp() override { w.signIn({}); }
    // The id is recorded before the completion starts, so a test can wait for an entry and know
    // the completion has been called. The completion member is looked up at that moment, not here,
    // so it may be set after make(). "none" records a creation whose reply held no readable id.
    std::unique_ptr<WorkspaceCreationModel> make()
    {
        return std::make_unique<WorkspaceCreationModel>(
            w.workspacesApi, [this] { return w.token(); },
            [this](std::optional<CreatedWorkspace> created) -> QCoro::Task<> {
                completions.append(created ? created->id : QStringLiteral("none"));
                return completion ? completion() : done();
            });
    }
    ScreensWorld w;
    QStringList completions;
    std::function<QCoro::Task<>()> completion;
};

TEST_F(CreationTest, ARetryAfterNoConnectionSendsTheSameCommandIdAnotherNameANewOne)
{
    auto form = make();
    form->setName(QStringLiteral("Альфа"));
    // One lost request: the counter is set again before each attempt that is to fail. A lost
    // request must not run the completion, since no creation was confirmed.
    w.lifecycleClient.offline = 1;
    test::waitFor(form->run());
    EXPECT_FALSE(form->busy());
    EXPECT_FALSE(form->error().isEmpty());
    EXPECT_TRUE(completions.isEmpty());

    w.lifecycleClient.offline = 1;
    test::waitFor(form->run());
    form->setName(QStringLiteral("Бета"));
    test::waitFor(form->run());
    const QStringList ids = w.lifecycleClient.commandIds();
    // Lost requests are listed too: two for "Альфа" under one id and one for "Бета" under another.
    // Only the last got through, hence one completion.
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_TRUE(form->error().isEmpty()) << "a new attempt clears the line";
    EXPECT_EQ(completions.size(), 1);
}

TEST_F(CreationTest, BusyUntilTheCompletionHasFinishedAndADoubleEnterSendsOnce)
{
    auto form = make();
    form->setName(QStringLiteral("Альфа"));
    EXPECT_TRUE(form->ready());
    Completer<> finish;
    // This lambda is a coroutine that uses finish by reference while suspended. The closure lives
    // on in the fixture, and the wait for busy to clear ends the coroutine before finish goes out
    // of scope.
    completion = [&]() -> QCoro::Task<> { co_await finish.future(); };
    form->create();
    form->create();
    ASSERT_TRUE(runUntil([&] { return completions.size() == 1; }));
    // The server has already answered here; busy now covers the completion alone, and the third
    // create() has to be ignored just like the second.
    EXPECT_TRUE(form->busy());
    EXPECT_FALSE(form->ready());
    form->create();
    finish.complete();
    ASSERT_TRUE(runUntil([&] { return !form->busy(); }));
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspaces"), "POST"), 1);
}

TEST_F(CreationTest, AFailureOfTheCompletionClearsBusyWithAMessage)
{
    auto form = make();
    completion = []() -> QCoro::Task<> {
        throw std::runtime_error("revalidation failed");
        // Never reached, but it makes the lambda a coroutine, so the exception arrives through the
        // awaited task instead of being thrown by the call itself.
        co_return;
    };
    form->setName(QStringLiteral("Альфа"));
    test::waitFor(form->run());
    EXPECT_FALSE(form->busy());
    EXPECT_EQ(form->error(), QStringLiteral("Не удалось создать пространство"));
}

TEST_F(CreationTest, NothingWithoutASessionOrANotReadyName)
{
    auto form = make();
    // Each run lacks one thing only: first a usable name with a session present, then the session
    // with a usable name. Neither sends a request or shows an error.
    form->setName(QStringLiteral("   "));
    test::waitFor(form->run());
    test::waitFor(w.auth->signOut());
    form->setName(QStringLiteral("Альфа"));
    test::waitFor(form->run());
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspaces"), "POST"), 0);
    EXPECT_TRUE(form->error().isEmpty());
}

TEST(OnboardingGate, RowsSubtitleRestoreAndSignOut)
{
    ScreensWorld w;
    // A blank name, to bring out the fallback title, and pending deletion, so the account has no
    // workspace to enter and sign-in ends in WorkspaceMissing.
    w.env.auth.addWorkspace(QStringLiteral("w9"), QStringLiteral("  "), true);
    w.env.auth.addMembership(w.me, QStringLiteral("w9"), QStringLiteral("owner"));
    test::waitFor(w.auth->signInWithPassword(QStringLiteral("ann@example.com"),
                                             QStringLiteral("correct horse")));
    ASSERT_EQ(w.auth->status(), AuthStatus::WorkspaceMissing);
    int creates = 0;
    WorkspaceOnboarding gate(*w.auth, w.workspacesApi, [&] { ++creates; }, &w.overlays, w.env.clock);
    // The subtitle follows the rows: with something to restore it says so, and with no rows, as
    // after the sign-out below, it advises asking for an invitation.
    EXPECT_EQ(gate.subtitle(), QStringLiteral("Удалённое пространство ещё можно вернуть"));
    ASSERT_EQ(gate.rows().size(), 1);
    const QVariantMap row = gate.rows().first().toMap();
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("Без названия"));
    EXPECT_EQ(row.value("remaining").toString(), QStringLiteral("Осталось 30 дней"));
    EXPECT_FALSE(row.value("restoring").toBool());

    // The account menu: dismissed, nothing; "Выйти" signs out.
    w.overlays.scriptContextMenu(std::nullopt);
    test::waitFor(gate.runAccountMenu(QPointF(100, 40)));
    EXPECT_EQ(w.auth->status(), AuthStatus::WorkspaceMissing);
    ASSERT_EQ(w.overlays.contextMenus().size(), 1);
    const auto &entries = w.overlays.contextMenus().first().entries;
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().label, QStringLiteral("Выйти"));
    EXPECT_TRUE(entries.first().destructive);
    // The menu answers with the value of the chosen entry, not its label: "logout" stands behind
    // "Выйти".
    w.overlays.scriptContextMenu(QVariant(QStringLiteral("logout")));
    test::waitFor(gate.runAccountMenu(QPointF(100, 40)));
    ASSERT_TRUE(runUntil([&] { return w.auth->status() == AuthStatus::Unauthenticated; }));
    EXPECT_TRUE(gate.rows().isEmpty());
    EXPECT_EQ(gate.subtitle(), QStringLiteral("Попросите администратора прислать приглашение"));
    gate.dispose();
}

} // namespace
