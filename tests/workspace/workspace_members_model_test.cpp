// The members screen's model over the real member list store and the sign-in state against
// the fake server: tabs by capability, the invite row, confirmation flows, the card leaving
// its tab only when the server answered, paging with a retried failure, the reopened screen's
// filter, and action errors shown once.

#include "features/workspace/presentation/workspace_members_model.h"
#include "screens_fixture.h"

#include <QAbstractItemModelTester>

using namespace quillora;
using namespace quillora::test;

namespace {

// Runs the members model on stores that belong to the ScreensWorld, so a test can close the model
// and open another over the same store state. A test signs in with chosen capabilities, calls
// open(), and then reads the tabs, rows and body the view would show. Dialogs go to the overlays
// of the world, which record them and give the answer scripted beforehand or, when answers are
// held, the one given later by the test. After each step that makes the store load, settle() has
// to run before the rows are read.
class MembersModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.workspace.addMember(QStringLiteral("u2"), QStringLiteral("Борис"));
        w.workspace.addMember(QStringLiteral("u3"), QStringLiteral("Вера"), QStringLiteral("admin"));
        // The deactivation time is what the card of an inactive member shows in place of the
        // e-mail.
        w.workspace.addMember(QStringLiteral("u4"), QStringLiteral("Глеб"), QStringLiteral("member"),
                              {{"status", "inactive"}, {"deactivatedAt", "2026-03-05T12:00:00Z"}});
    }
    void TearDown() override
    {
        // A test that fails before open() has no model to dispose of.
        if (model)
            model->dispose();
    }

    void open(bool start = true)
    {
        invitesModel = new WorkspaceInvitesModel(*w.invites, *w.auth, w.overlays, w.urls,
                                                 [this](const QString &t) { w.copied << t; }, w.h.clock);
        model = std::make_unique<WorkspaceMembersModel>(*w.admin, *w.auth, w.overlays, invitesModel,
                                                        w.h.clock);
        // Checks the row signals of the member list during the whole test and aborts on the first
        // inconsistent one, so wrong inserts or removals fail even where no test looks at them.
        tester = std::make_unique<QAbstractItemModelTester>(
            model->members(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (start) {
            model->start();
            settle();
        }
    }
    // Until the store has answered what was asked of it (a load asked for after this turn
    // included).
    void settle()
    {
        // Without this turn the condition could already hold on the old phase, for example right
        // after a tab change whose load has not started.
        drainEventLoop();
        // A failed load also ends the wait; only idle, loading and paging count as unanswered.
        ASSERT_TRUE(runUntil([&] {
            return w.admin->phase() != WorkspaceMembersPhase::loading
                   && w.admin->phase() != WorkspaceMembersPhase::idle && !w.admin->isLoadingMore();
        }));
        // Lets the model take in the store's last change before the rows are compared.
        drainEventLoop();
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const QVariantMap &row : model->members()->rows())
            ids << row.value(QStringLiteral("id")).toString();
        return ids;
    }
    // An unknown id gives an empty map, whose values read as empty text and false. Check that the
    // row exists with shownIds() where that matters.
    QVariantMap row(const QString &id) const
    {
        const QVariantMap *found = model->members()->find(id);
        return found ? *found : QVariantMap();
    }

    // Declared first and so destroyed last: the models below hold references to its stores,
    // overlays and clock.
    ScreensWorld w;
    WorkspaceInvitesModel *invitesModel = nullptr;
    std::unique_ptr<WorkspaceMembersModel> model;
    // Declared after the model, so it stops watching the list before the list is destroyed.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(MembersModelTest, TabsAndTheInviteRowFollowTheInviteCapabilities)
{
    w.signIn({QStringLiteral("workspace.members.read")});
    open();
    EXPECT_EQ(model->tabs(), QStringList({"active", "inactive"}));
    EXPECT_EQ(model->tabLabels(), QStringList({"Активные", "Отключённые"}));
    EXPECT_FALSE(model->inviteRowVisible());

    // The given set replaces the earlier one. Reading invites adds the third tab; the invite row
    // needs the write capability as well.
    w.changeCapabilities({QStringLiteral("workspace.invites.read")});
    EXPECT_EQ(model->tabs(), QStringList({"active", "inactive", "invited"}));
    EXPECT_FALSE(model->inviteRowVisible()) << "reading alone gives no invite row";

    model->selectTab(QStringLiteral("inactive"));
    w.changeCapabilities({QStringLiteral("workspace.invites.read"), QStringLiteral("workspace.invites.write")});
    EXPECT_EQ(model->currentTab(), QStringLiteral("inactive")) << "the current tab stays while shown";
    EXPECT_FALSE(model->inviteRowVisible()) << "the row is on the active tab only";
    model->selectTab(QStringLiteral("invited"));
    EXPECT_EQ(model->body(), QStringLiteral("invites"));

    // The invited tab is the current one when its capability goes, so the model has to fall back
    // to the first tab.
    w.changeCapabilities({});
    EXPECT_EQ(model->currentTab(), QStringLiteral("active")) << "a tab that goes leaves the first";
}

TEST_F(MembersModelTest, TheInviteRowMovesToTheInvitedTabAndOpensTheCreationSheet)
{
    w.signIn(kAllCapabilities);
    open();
    ASSERT_TRUE(model->inviteRowVisible());
    // The answer is scripted before the sheet opens. The e-mail is left empty, so the invite is
    // created with the label alone.
    w.overlays.scriptModal(QVariant(QVariantMap{{QStringLiteral("email"), QVariant()},
                                                {QStringLiteral("label"), QStringLiteral("Для новичков")}}));
    model->inviteMembers();
    EXPECT_EQ(model->currentTab(), QStringLiteral("invited"));
    // The tab's own reload may answer before or after the creation; the created invite is
    // the store's last one either way.
    ASSERT_TRUE(runUntil([&] { return w.invites->lastCreated() && !w.invites->isCreating(); }));
    ASSERT_EQ(w.overlays.modals().size(), 1);
    // The source tells the creation sheet apart from any other modal.
    EXPECT_EQ(w.overlays.modals().first().source, WorkspaceInvitesModel::createSheetSource());
    EXPECT_EQ(w.invites->lastCreated()->invite.label, QStringLiteral("Для новичков"));
}

TEST_F(MembersModelTest, CardsShowBadgesLinesAndWhoseMenuOpens)
{
    // With this capability alone the menu can hold only the deactivation entry, and only for plain
    // members.
    w.signIn({QStringLiteral("workspace.members.deactivate")});
    open();
    EXPECT_EQ(shownIds(), QStringList({w.me, "u2", "u3"}));
    // Counts the signed-in user, u2 and u3; the inactive u4 belongs to the other tab.
    EXPECT_EQ(model->subtitle(), QStringLiteral("3 участника"));
    EXPECT_EQ(row("u2").value("badge").toString(), QString());
    EXPECT_EQ(row("u2").value("subtitle").toString(), QStringLiteral("u2@example.com"));
    EXPECT_EQ(row("u3").value("badge").toString(), QStringLiteral("Админ"));
    EXPECT_EQ(row(w.me).value("badge").toString(), QStringLiteral("Владелец"));
    EXPECT_TRUE(row("u2").value("hasActions").toBool());
    EXPECT_FALSE(row("u3").value("hasActions").toBool()) << "an admin's card needs role write";

    // One's own card and the owner's open nothing.
    model->openMenu(w.me, 10, 10);
    // The signed-in user is also the owner here. u3 is an admin, whose card stays closed without
    // the right to change roles.
    model->openMenu(QStringLiteral("u3"), 10, 10);
    // Drained before the check, so a menu opened a turn later would still be caught.
    drainEventLoop();
    EXPECT_TRUE(w.overlays.contextMenus().isEmpty());
    model->openMenu(QStringLiteral("u2"), 10, 20);
    drainEventLoop();
    ASSERT_EQ(w.overlays.contextMenus().size(), 1);
    const auto &entries = w.overlays.contextMenus().first().entries;
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().label, QStringLiteral("Отключить доступ"));
    EXPECT_TRUE(entries.first().destructive);

    model->selectTab(QStringLiteral("inactive"));
    settle();
    EXPECT_EQ(shownIds(), QStringList({"u4"}));
    EXPECT_EQ(row("u4").value("badge").toString(), QStringLiteral("Отключён"));
    // Only the fixed beginning is compared; how the date is written out is not this test's
    // concern.
    EXPECT_TRUE(row("u4").value("subtitle").toString().startsWith(QStringLiteral("Доступ закрыт ")));
    EXPECT_FALSE(row("u4").value("active").toBool());
}

TEST_F(MembersModelTest, PromoteAndReactivateRunAtOnceDemoteAndDeactivateOnlyAfterYes)
{
    w.signIn(kAllCapabilities);
    open();
    model->run(QStringLiteral("u2"), QStringLiteral("promote"));
    ASSERT_TRUE(runUntil([&] { return !w.admin->isBusy(QStringLiteral("u2")); }));
    EXPECT_TRUE(w.overlays.confirms().isEmpty());
    // Read from the server's own record, which shows that the command arrived and not just that
    // the row changed.
    EXPECT_EQ(lenientString(*w.workspace.member(QStringLiteral("u2")), "role"), QStringLiteral("admin"));

    // A scripted "no" must leave the server's record as it was.
    w.overlays.scriptConfirm(false);
    model->run(QStringLiteral("u2"), QStringLiteral("demote"));
    drainEventLoop();
    ASSERT_EQ(w.overlays.confirms().size(), 1);
    EXPECT_EQ(w.overlays.confirms().first().title, QStringLiteral("Снять права у Борис?"));
    EXPECT_TRUE(w.overlays.confirms().first().destructive);
    EXPECT_EQ(lenientString(*w.workspace.member(QStringLiteral("u2")), "role"), QStringLiteral("admin"));

    w.overlays.scriptConfirm(true);
    model->run(QStringLiteral("u2"), QStringLiteral("demote"));
    ASSERT_TRUE(runUntil([&] {
        return lenientString(*w.workspace.member(QStringLiteral("u2")), "role") == u"member";
    }));

    // Deactivate: the card stays until the server has answered.
    w.overlays.holdAnswers(true);
    model->run(QStringLiteral("u2"), QStringLiteral("deactivate"));
    drainEventLoop();
    ASSERT_EQ(w.overlays.openCount(), 1);
    EXPECT_TRUE(shownIds().contains(u"u2"));
    // The path is held before the "yes" is given, so the request cannot be answered before the
    // test has looked.
    w.env.server.hold(QStringLiteral("/v1/workspace/members/u2/status"));
    w.overlays.answerConfirm(true);
    ASSERT_TRUE(w.env.server.waitForHeld(1, QStringLiteral("/v1/workspace/members/u2/status")));
    drainEventLoop();
    EXPECT_TRUE(shownIds().contains(u"u2")) << "not before the answer";
    // The row shows that it is busy while the command runs, although its content has not changed
    // yet.
    EXPECT_TRUE(row("u2").value("busy").toBool());
    w.env.server.release();
    ASSERT_TRUE(runUntil([&] { return !w.admin->isBusy(QStringLiteral("u2")); }));
    drainEventLoop();
    EXPECT_FALSE(shownIds().contains(u"u2"));

    w.overlays.holdAnswers(false);
    model->selectTab(QStringLiteral("inactive"));
    settle();
    EXPECT_TRUE(shownIds().contains(u"u2"));
    model->run(QStringLiteral("u2"), QStringLiteral("reactivate"));
    ASSERT_TRUE(runUntil([&] {
        return lenientString(*w.workspace.member(QStringLiteral("u2")), "status") == u"active";
    }));
    // Three questions in all: the refused demotion, the accepted one and the deactivation.
    // Promoting and reactivating asked nothing.
    EXPECT_EQ(w.overlays.confirms().size(), 3);
}

// The store runs one command per member: a "yes" given while the member's previous command is
// still unanswered waits for that answer, then sends over the member's new version.
TEST_F(MembersModelTest, AYesGivenWhileTheMembersLastCommandIsUnansweredStillSends)
{
    w.signIn(kAllCapabilities);
    open();
    const QString rolePath = QStringLiteral("/v1/workspace/members/u3/role");
    const QString statusPath = QStringLiteral("/v1/workspace/members/u3/status");
    // Only the role path is held, so the later status command is free to go out once the store
    // sends it.
    w.env.server.hold(rolePath);
    w.overlays.scriptConfirm(true);
    model->run(QStringLiteral("u3"), QStringLiteral("demote"));
    ASSERT_TRUE(w.env.server.waitForHeld(1, rolePath));
    ASSERT_TRUE(w.admin->isBusy(QStringLiteral("u3")));

    w.overlays.scriptConfirm(true);
    model->run(QStringLiteral("u3"), QStringLiteral("deactivate"));
    drainEventLoop();
    // The second question is asked and answered while the first command is running, but its
    // command has to wait.
    ASSERT_EQ(w.overlays.confirms().size(), 2);
    EXPECT_EQ(w.env.server.requestCount(statusPath), 0) << "not while the demotion is unanswered";

    w.env.server.release();
    ASSERT_TRUE(runUntil([&] {
        return lenientString(*w.workspace.member(QStringLiteral("u3")), "status") == u"inactive";
    }));
    // The server's record changes before the store has the answer, so the rows are read only after
    // the busy mark is gone.
    ASSERT_TRUE(runUntil([&] { return !w.admin->isBusy(QStringLiteral("u3")); }));
    drainEventLoop();
    EXPECT_EQ(lenientString(*w.workspace.member(QStringLiteral("u3")), "role"), QStringLiteral("member"));
    EXPECT_EQ(w.env.server.requestCount(statusPath), 1);
    EXPECT_TRUE(w.overlays.toasts().isEmpty()) << "sent over the new version: no conflict";
    EXPECT_FALSE(shownIds().contains(u"u3"));
}

TEST_F(MembersModelTest, AFailedCommandIsToastedOnce)
{
    w.signIn(kAllCapabilities);
    open();
    w.env.server.failNext(QStringLiteral("/v1/workspace/members/u2/role"), 500);
    model->run(QStringLiteral("u2"), QStringLiteral("promote"));
    ASSERT_TRUE(runUntil([&] { return !w.overlays.toasts().isEmpty(); }));
    drainEventLoop();
    // The drain above gives a second toast time to appear before they are counted.
    ASSERT_EQ(w.overlays.toasts().size(), 1);
    EXPECT_EQ(w.overlays.toasts().first().tone, AppToastTone::Failure);
    // Later notifications of the store show nothing more.
    model->search(QStringLiteral("Бо"));
    // A search goes out only after its debounce. Moving the test clock by that constant sends it
    // with no real wait.
    w.h.clock.advance(kWorkspaceMembersSearchDebounce);
    settle();
    EXPECT_EQ(w.overlays.toasts().size(), 1);
}

TEST_F(MembersModelTest, BodiesSearchAndEmptyStates)
{
    w.signIn(kAllCapabilities);
    open();
    EXPECT_EQ(model->body(), QStringLiteral("list"));
    model->search(QStringLiteral("никто"));
    w.h.clock.advance(kWorkspaceMembersSearchDebounce);
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("noResults"));
    EXPECT_EQ(model->messageTitle(), QStringLiteral("Никого не нашли"));
    EXPECT_EQ(model->messageText(), QStringLiteral("Попробуйте другое имя или почту."));
    // Clearing the text goes through the same debounce as typing it.
    model->search(QString());
    w.h.clock.advance(kWorkspaceMembersSearchDebounce);
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("list"));

    // Changed directly on the server, so that no inactive member is left when the tab loads.
    w.workspace.member(QStringLiteral("u4"))->operator[]("status") = "active";
    model->selectTab(QStringLiteral("inactive"));
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("empty"));
    EXPECT_EQ(model->messageTitle(), QStringLiteral("Отключённых нет"));

    // No rows are shown at this point, so the failed load turns the whole body into the error and
    // not into a toast.
    w.env.server.failNext(QStringLiteral("/v1/workspace/members"), 500);
    model->retry();
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("error"));
    EXPECT_EQ(model->messageTitle(), QStringLiteral("Не удалось загрузить участников"));
    EXPECT_FALSE(model->messageText().isEmpty());
}

TEST_F(MembersModelTest, PagesNearTheEndAndAFailedPageRetriesFromTheFooter)
{
    // Together with the three active members this makes 63, more than the first page brings; the
    // assertion on hasMore() guards that.
    for (int i = 0; i < 60; ++i)
        w.workspace.addMember(QStringLiteral("p%1").arg(i), QStringLiteral("Человек %1").arg(i));
    w.signIn(kAllCapabilities);
    open();
    const int first = model->members()->rowCount();
    ASSERT_TRUE(w.admin->hasMore());
    EXPECT_TRUE(model->subtitle().endsWith(QStringLiteral(" и ещё")));
    // The footer shows the spinner as long as more pages exist, even before one is asked for.
    EXPECT_EQ(model->footer(), QStringLiteral("spinner"));

    // The argument is the distance left to the end: 900 is too far to load, 400 is near enough.
    model->scrolled(900);
    drainEventLoop();
    EXPECT_FALSE(w.admin->isLoadingMore()) << "far from the end";

    w.env.server.failNext(QStringLiteral("/v1/workspace/members"), 500);
    model->scrolled(400);
    settle();
    EXPECT_EQ(model->footer(), QStringLiteral("retry"));
    EXPECT_FALSE(model->loadMoreError().isEmpty());
    // At the very end, scrolling still must not repeat a failed page, or each movement would send
    // the request again.
    model->scrolled(0);
    drainEventLoop();
    EXPECT_EQ(model->footer(), QStringLiteral("retry")) << "the failed page waits for the button";

    // The explicit call is what clears the failure and asks for the page again.
    model->loadMore();
    settle();
    EXPECT_GT(model->members()->rowCount(), first);
}

TEST_F(MembersModelTest, AReopenedScreenPutsTheStoreBackOnTheActiveList)
{
    w.signIn(kAllCapabilities);
    open();
    model->selectTab(QStringLiteral("inactive"));
    settle();
    EXPECT_EQ(shownIds(), QStringList({"u4"}));
    // Only the model goes. The store keeps its inactive filter and its rows, which is the state
    // the next open() has to deal with.
    model->dispose();
    model.reset();

    // The store kept its filter; a loaded store is shown without a reload otherwise.
    open();
    EXPECT_EQ(model->currentTab(), QStringLiteral("active"));
    EXPECT_EQ(w.admin->filter(), WorkspaceMemberFilter::active);
    EXPECT_EQ(shownIds(), QStringList({w.me, "u2", "u3"}));

    // Taken while the store is loaded with the active list, so any read by the third screen would
    // raise it.
    const int requests = w.env.server.requestCount(QStringLiteral("/v1/workspace/members"));
    model->dispose();
    model.reset();
    open();
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspace/members")), requests)
        << "a loaded store on the active list is not read again";
}

TEST_F(MembersModelTest, AStoreEmptiedWhileShownLoadsAgain)
{
    w.signIn(kAllCapabilities);
    open();
    const int requests = w.env.server.requestCount(QStringLiteral("/v1/workspace/members"));
    // Puts the store back to idle under an open screen, and nobody calls start() or retry(): the
    // model itself has to notice.
    w.admin->clear();
    ASSERT_TRUE(runUntil([&] {
        // Exactly one more request is expected, so a model that reacted to several changes with
        // several loads would not pass.
        return w.env.server.requestCount(QStringLiteral("/v1/workspace/members")) == requests + 1
               && w.admin->phase() == WorkspaceMembersPhase::ready;
    }));
    drainEventLoop();
    EXPECT_EQ(model->members()->rowCount(), 3);
}

} // namespace
