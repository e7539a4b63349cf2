// The composition root's side of the call against the fake server: presence rows for the call
// pane, the updater's busy flag, a removed gazebo, sign-out and leaving the workspace.

#include "root_harness.h"

#include "../updates/updater_host.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/call/gazebo_recording_controller.h"
#include "features/gazebos/data/gazebo_store.h"
#include "pending.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

struct RootCall : ::testing::Test {
    void TestBody() override {}
    RootHarness h;
    QString gazeboId;

    // Signs Ann in with one gazebo in w1 and waits until the store holds it.
    void signInWithGazebo(const QList<Json> &presence = {})
    {
        gazeboId = h.gazebosState.newId();
        h.gazebosState.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
        for (const Json &participant : presence)
            h.gazebosState.join(gazeboId, participant);
        h.signIn();
        ASSERT_TRUE(runUntil([&] {
            return h.app->gazebos().gazebo(gazeboId).has_value()
                   && h.app->gazebos().activityFor(gazeboId).size() == presence.size();
        }));
        ASSERT_TRUE(runUntil(
            [&] { return h.app->realtime().status() == RealtimeStatus::Ready; }));
    }
    Gazebo gazebo() const { return *h.app->gazebos().gazebo(gazeboId); }
    GazeboCallController &call() { return h.app->call(); }

    void joinConnected()
    {
        test::waitFor(call().join(gazebo(), false));
        ASSERT_EQ(call().phase(), GazeboCallPhase::connected);
    }
};

TEST_F(RootCall, TheCallPaneShowsThePresenceRowsOfTheShownGazebo)
{
    const Instant now = h.clock.now();
    signInWithGazebo({
        FakeGazebosState::participant(h.ann, QStringLiteral("Анна"), now),
        FakeGazebosState::participant(QStringLiteral("u2"), QStringLiteral("  "), now,
                                      {QStringLiteral("microphone")},
                                      {QStringLiteral("microphone")}),
    });
    test::waitFor(call().select(gazebo(), {}));
    // The next change of the store hands the rows over.
    h.gazebosState.publish(h.gazebosState.join(
        gazeboId, FakeGazebosState::participant(QStringLiteral("u3"), QStringLiteral(" Вера "), now)));
    ASSERT_TRUE(runUntil([&] { return call().participants().size() == 3; }));
    QHash<QString, GazeboCallParticipant> rows;
    for (const GazeboCallParticipant &row : call().participants())
        rows.insert(row.identity, row);
    EXPECT_TRUE(rows[h.ann].isLocal);
    EXPECT_FALSE(rows[h.ann].muted);
    EXPECT_EQ(rows[QStringLiteral("u2")].displayName, QStringLiteral("Участник"));
    EXPECT_TRUE(rows[QStringLiteral("u2")].muted);
    EXPECT_FALSE(rows[QStringLiteral("u2")].isLocal);
    EXPECT_EQ(rows[QStringLiteral("u3")].displayName, QStringLiteral("Вера"));
    EXPECT_FALSE(rows[QStringLiteral("u3")].connected);
}

// The host's channels (declared first) outlive the root that talks over them.
// The program lists the machine's audio devices only once its first frame is drawn: listing
// them loads the platform's media back end and connects to the sound server.
TEST(RootCallDevices, TheDevicesAreListedOnlyAfterTheFirstFrame)
{
    RootHarness h;
    std::vector<std::function<void()>> waiting;
    h.afterFirstFrame = [&](std::function<void()> work) { waiting.push_back(std::move(work)); };
    h.dropApp();
    h.makeApp();
    h.app->start();
    drainEventLoop();
    EXPECT_FALSE(h.app->audioDevices().loading());
    // The devices, and the diagnostics line that says no host runs the application.
    ASSERT_EQ(waiting.size(), 2u);

    for (const std::function<void()> &work : std::exchange(waiting, {}))
        work();
    EXPECT_TRUE(h.app->audioDevices().loading());
    ASSERT_TRUE(runUntil([&] { return !h.app->audioDevices().loading(); }));
}

TEST(RootCallUpdater, TheUpdaterIsBusyWhileACallRuns)
{
    UpdaterHost host;
    RootCall t;
    RootHarness &h = t.h;
    h.hostMessenger = &host.app;
    h.updateFeedUrl = QStringLiteral("https://updates.example/feed.xml");
    h.dropApp();
    h.makeApp();
    t.signInWithGazebo();
    ASSERT_TRUE(runUntil([&] { return h.app->updater() && h.app->updater()->started(); }));
    const auto busyValues = [&] {
        std::vector<bool> values;
        for (const codec::Value &value : host.busyValues())
            values.push_back(value.get<bool>() && *value.get<bool>());
        return values;
    };
    Pending<> joining(t.call().join(t.gazebo(), false));
    ASSERT_TRUE(joining.waitDone());
    ASSERT_EQ(t.call().phase(), GazeboCallPhase::connected);
    ASSERT_TRUE(runUntil([&] { return busyValues().size() == 1; }));
    Pending<> leaving(t.call().leave());
    ASSERT_TRUE(leaving.waitDone());
    ASSERT_TRUE(runUntil([&] { return busyValues().size() == 2; }));
    // A failed join is not busy either (past the quick rejoin after the leave).
    h.clock.advance(std::chrono::seconds(11));
    h.rooms.prepare = [](FakeMediaRoom &room, int) {
        room.onConnect.fail(GazeboMediaStateException(QStringLiteral("no")));
    };
    Pending<> failing(t.call().join(t.gazebo(), false));
    ASSERT_TRUE(failing.waitDone());
    ASSERT_EQ(t.call().phase(), GazeboCallPhase::failed);
    ASSERT_TRUE(runUntil([&] { return busyValues().size() == 4; }));
    EXPECT_EQ(busyValues(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(RootCall, ARemovedGazeboEndsItsCall)
{
    signInWithGazebo();
    joinConnected();
    EXPECT_EQ(h.gazebosState.leaves, QStringList());
    h.gazebosState.publish(h.gazebosState.remove(gazeboId));
    ASSERT_TRUE(runUntil([&] { return call().phase() == GazeboCallPhase::idle; }));
    EXPECT_EQ(call().terminalMessage(), QStringLiteral("Доступ к беседке отозван"));
    EXPECT_TRUE(h.rooms.last()->isDisposed());
}

TEST_F(RootCall, SigningOutAwaitsTheDisposedLeaveBeforeRealtimeStops)
{
    signInWithGazebo();
    joinConnected();
    auto disconnecting = h.rooms.last()->onDisconnect.hold();
    Pending<> signingOut(h.app->auth().signOut());
    ASSERT_TRUE(runUntil([&] {
        return h.rooms.last()->calls.count(QStringLiteral("disconnect")) == 1;
    }));
    // The media teardown of the call runs with the session's services still up.
    EXPECT_EQ(call().phase(), GazeboCallPhase::leaving);
    EXPECT_EQ(h.app->realtime().status(), RealtimeStatus::Ready);
    EXPECT_FALSE(signingOut.isDone());
    disconnecting.complete();
    ASSERT_TRUE(signingOut.waitDone());
    EXPECT_EQ(call().phase(), GazeboCallPhase::idle);
    EXPECT_EQ(call().terminalMessage(), QStringLiteral("Звонок завершён"));
    EXPECT_EQ(h.gazebosState.leaves, QStringList{gazeboId});
    EXPECT_EQ(h.app->realtime().status(), RealtimeStatus::Disconnected);
    EXPECT_FALSE(h.app->recording().followedGazeboId());
}

// The application ends during a call: the root shuts down as the program does at exit and is
// deleted. Its shutdown waits for the call's leave, so the room is torn down while what it runs
// on still exists and nothing of the leave is left waiting (the leak checker of the test build
// reports a leave that never ended).
TEST_F(RootCall, TheRootGoneDuringACallStillEndsItsLeave)
{
    signInWithGazebo();
    joinConnected();
    const std::shared_ptr<FakeMediaRoom> room = h.rooms.rooms().last();
    h.dropApp();
    EXPECT_TRUE(room->isDisposed());
    // Only the factory's list and this test hold the room: the leave let go of it.
    EXPECT_EQ(room.use_count(), 2);
}

TEST_F(RootCall, LeavingTheWorkspaceLeavesTheCallAsRevoked)
{
    signInWithGazebo();
    joinConnected();
    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(runUntil([&] { return call().phase() == GazeboCallPhase::idle; }));
    EXPECT_EQ(call().terminalMessage(), QStringLiteral("Доступ к беседке отозван"));
}

TEST_F(RootCall, TheRecordingMarkFollowsTheRecordingOfTheRunningCall)
{
    signInWithGazebo();
    const Instant startedAt = h.clock.now() - std::chrono::seconds(65);
    h.gazebosState.addRecordingSession(gazeboId, QStringLiteral("s1"), QStringLiteral("active"),
                                       QStringLiteral("ready"), startedAt);
    // What QML reads as App.recording: the root's recording controller as the mark's source.
    const GazeboRecordingSource &mark = h.app->recording();
    EXPECT_FALSE(mark.recordingActive());
    joinConnected();
    ASSERT_TRUE(runUntil([&] { return mark.recordingActive(); }));
    EXPECT_EQ(mark.recordingStartedAt(), startedAt);
    // The recording ends at the server: the next poll turns the mark off.
    h.gazebosState.recordingSessions[gazeboId].first()["status"] = "completed";
    h.clock.advance(GazeboRecordingController::kPollInterval);
    ASSERT_TRUE(runUntil([&] { return !mark.recordingActive(); }));
    h.gazebosState.recordingSessions[gazeboId].first()["status"] = "active";
    h.clock.advance(GazeboRecordingController::kPollInterval);
    ASSERT_TRUE(runUntil([&] { return mark.recordingActive(); }));
    // Leaving the call forgets the recording at once.
    test::waitFor(call().leave());
    EXPECT_FALSE(mark.recordingActive());
    EXPECT_FALSE(mark.recordingStartedAt());
}

TEST_F(RootCall, WithoutASessionTheTicketFailsAsAnExpiredSession)
{
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    Gazebo somewhere;
    somewhere.id = QStringLiteral("g-1");
    somewhere.title = QStringLiteral("Где-то");
    test::waitFor(h.app->call().join(somewhere, false));
    EXPECT_EQ(h.app->call().phase(), GazeboCallPhase::failed);
    EXPECT_EQ(h.app->call().error(), QStringLiteral("Сессия истекла"));
    EXPECT_EQ(h.rooms.createdCount(), 0);
}

} // namespace
} // namespace quillora::test
