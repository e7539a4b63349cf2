// The hand-offs with the root's own call controller: the pending gazebo and the current one as
// the home reads them, a selection that does not join, a join from a chat, a switch that asks
// first and ends the old room, an intent that moved while the question was open, and the notice
// of a call that the server ended.

#include "home_fixture.h"

#include "fake_media_room.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/data/gazebo_store.h"

namespace quillora::test {
namespace {

struct HomeRootCall : HomeFixture {
    QString aId;
    QString bId;

    // Ann signed in with two gazebos in w1, the home over the root's call.
    void open(double windowWidth)
    {
        aId = h.gazebosState.newId();
        bId = h.gazebosState.newId();
        h.gazebosState.seed(FakeGazebosState::gazebo(aId, QStringLiteral("Переговорная"), 1));
        h.gazebosState.seed(FakeGazebosState::gazebo(bId, QStringLiteral("Кухня"), 2));
        signInLive();
        ASSERT_TRUE(runUntil([&] {
            return h.app->gazebos().gazebo(aId).has_value()
                   && h.app->gazebos().gazebo(bId).has_value();
        }));
        makeHome(rootServices());
        home->setWindowWidth(windowWidth);
    }
    Gazebo a() const { return *h.app->gazebos().gazebo(aId); }
    Gazebo b() const { return *h.app->gazebos().gazebo(bId); }
    GazeboCallController &controller() { return h.app->call(); }
    bool connectedIn(const QString &gazeboId)
    {
        return controller().phase() == GazeboCallPhase::connected
               && controller().currentGazebo() && controller().currentGazebo()->id == gazeboId;
    }
};

TEST_F(HomeRootCall, TheControllerTakesEachHandOff)
{
    open(1280);
    // The wide list selects without joining; the home shows the selection.
    home->switchDesktopGazebo(a());
    ASSERT_TRUE(runUntil([&] { return controller().pendingGazebo().has_value(); }));
    EXPECT_EQ(controller().pendingGazebo()->id, aId);
    EXPECT_EQ(controller().phase(), GazeboCallPhase::idle);
    EXPECT_EQ(home->desktopGazeboId(), aId);
    EXPECT_TRUE(home->desktopShowsCall());
    EXPECT_EQ(h.rooms.createdCount(), 0);

    // The chat card joins at once; once joined, the pane follows the call's own gazebo.
    home->joinGazeboFromChat(a());
    ASSERT_TRUE(runUntil([&] { return connectedIn(aId) && !controller().pendingGazebo(); }));
    EXPECT_EQ(home->desktopGazeboId(), aId);
    EXPECT_EQ(h.rooms.createdCount(), 1);
    EXPECT_TRUE(overlays.confirms().isEmpty());

    // Another gazebo during the call: asked first, then the old room ends and the new one joins.
    overlays.scriptConfirm(true);
    test::waitFor(home->joinGazebo(b()));
    ASSERT_TRUE(runUntil([&] { return connectedIn(bId); }));
    ASSERT_EQ(overlays.confirms().size(), 1);
    EXPECT_EQ(overlays.confirms().constFirst().message,
              QStringLiteral("Вы сейчас в «Переговорная». Завершить его и подключиться к «Кухня»?"));
    EXPECT_EQ(h.gazebosState.leaves, QStringList{aId});
    ASSERT_EQ(h.rooms.createdCount(), 2);
    EXPECT_TRUE(h.rooms.rooms().at(0)->isDisposed());
    EXPECT_EQ(home->desktopGazeboId(), bId);
    EXPECT_TRUE(pages.pushed().isEmpty()); // a wide window pushes no call page
    // Choosing the running call's gazebo again asks nothing and changes nothing.
    test::waitFor(home->joinGazebo(b()));
    EXPECT_EQ(overlays.confirms().size(), 1);
    EXPECT_EQ(h.rooms.createdCount(), 2);

    // The server removes the gazebo: the call ends on its own and the home says why, once.
    h.gazebosState.publish(h.gazebosState.remove(bId));
    ASSERT_TRUE(runUntil([&] { return controller().phase() == GazeboCallPhase::idle; }));
    drainEventLoop();
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message, QStringLiteral("Доступ к беседке отозван"));
    EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Failure);
    EXPECT_FALSE(home->desktopShowsCall());
}

TEST_F(HomeRootCall, ACallThatMovedWhileAskingKeepsItsCourse)
{
    open(480);
    test::waitFor(controller().join(a(), false));
    ASSERT_TRUE(connectedIn(aId));
    overlays.holdAnswers(true);
    QCoro::Task<> choosing = home->joinGazebo(b());
    ASSERT_EQ(overlays.openCount(), 1);
    // Meanwhile the call screen's hang-up ends the call and an accepted invitation joins A
    // again; either moves the intent.
    test::waitFor(controller().leave());
    h.clock.advance(std::chrono::seconds(11)); // past the quick rejoin of an explicit leave
    const quint64 beforeJoin = controller().intentGeneration();
    test::waitFor(controller().join(a(), false));
    EXPECT_GT(controller().intentGeneration(), beforeJoin);
    overlays.answerConfirm(true);
    test::waitFor(std::move(choosing));
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message,
              QStringLiteral("Текущий звонок изменился. Нажмите «Кухня» ещё раз."));
    EXPECT_TRUE(connectedIn(aId));
    EXPECT_FALSE(controller().pendingGazebo());
    EXPECT_EQ(h.rooms.createdCount(), 2);
    EXPECT_TRUE(pages.pushed().isEmpty());

    // In a narrow window choosing the running call's gazebo opens the call page.
    test::waitFor(home->joinGazebo(a()));
    drainEventLoop();
    EXPECT_TRUE(home->callPageOpen());
    EXPECT_EQ(pages.openKeys(), QStringList{QStringLiteral("gazebo-call-page")});
    pages.pop();
    test::waitFor(controller().leave());
    drainEventLoop();
}

} // namespace
} // namespace quillora::test
