// The screen share of a call: preconditions, one pending start, the publication wait, a share
// ended from outside, reconnection, and a switch that runs over.

#include "call_controller_fixture.h"

using namespace quillora;
using namespace quillora::test;

TEST(GazeboCallScreenShare, AGazeboWithoutScreenSharingRefusesWithoutChange)
{
    // The first fixture has a connected call, so the refusal comes from the gazebo, which is
    // registered with false before the join. The second has no call at all and is refused for that
    // reason.
    CallFixture f;
    f.gazebo("g1", false);
    f.joinConnected("g1", false);
    // Taken after the join, so that only what the refused attempt adds could break the equality
    // below.
    const int changes = f.changes;
    EXPECT_FALSE(test::waitFor(f.call->setScreenShareEnabled(true)));
    EXPECT_EQ(f.changes, changes);
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setScreenShareEnabled")), 0);
    EXPECT_FALSE(f.call->screenShareBusy());
    // Nothing to share without a call either.
    CallFixture idle;
    EXPECT_FALSE(test::waitFor(idle.call->setScreenShareEnabled(true)));
}

TEST(GazeboCallScreenShare, AStartAndASecondStartThatReturnsTheFirst)
{
    CallFixture f;
    f.joinConnected("g1", false);
    // With the admission held, the first start cannot finish, and the second one is sure to arrive
    // while it is pending.
    auto admission = f.room()->onRequestScreenShareAdmission.hold();
    Pending<bool> first(f.call->setScreenShareEnabled(true, QStringLiteral("screen:1")));
    f.settle();
    EXPECT_TRUE(f.call->screenShareBusy());
    // This call names no source. The room's single recorded switch below carries "screen:1", so
    // the second call waited for the first attempt and added no switch of its own.
    Pending<bool> second(f.call->setScreenShareEnabled(true));
    admission.complete(true);
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(first.value(), true);
    EXPECT_EQ(second.value(), true);
    // Comparing the whole list checks two things at once: the room was switched exactly once, and
    // with the source of the first call.
    EXPECT_EQ(f.room()->calls.argsOf(QStringLiteral("setScreenShareEnabled")),
              QList<Json>{Json({{"enabled", true}, {"sourceId", "screen:1"}})});
    EXPECT_TRUE(f.call->screenSharing());
    EXPECT_TRUE(f.call->screenShare());
    EXPECT_FALSE(f.call->screenShareBusy());
    EXPECT_EQ(f.foreground.calls.count(QStringLiteral("prepareScreenCapture")), 1);

    // Another source while sharing: a new attempt that the room carries out.
    EXPECT_TRUE(test::waitFor(f.call->setScreenShareEnabled(true, QStringLiteral("window:7"))));
    EXPECT_TRUE(f.call->screenSharing());
    // Off: stopped at once and once more within the limit; the platform releases the capture.
    EXPECT_TRUE(test::waitFor(f.call->setScreenShareEnabled(false)));
    f.settle();
    EXPECT_FALSE(f.call->screenSharing());
    EXPECT_FALSE(f.call->screenShareBusy());
    EXPECT_GE(f.foreground.calls.count(QStringLiteral("stopScreenCapture")), 1);
}

TEST(GazeboCallScreenShare, RefusalsBeforeTheSwitch)
{
    struct Case {
        const char *name;
        bool admitted;
        bool prepared;
        // Empty where the refusal is silent: a room that does not admit the share leaves no error
        // text, while a failed preparation shows one.
        std::optional<QString> error;
    };
    // Each row lets one precondition fail and the other succeed, so the outcome can be put down to
    // that precondition alone.
    const Case cases[] = {
        {"the room does not admit it", false, true, std::nullopt},
        {"the platform cannot prepare it", true, false,
         QStringLiteral("Не удалось подготовить демонстрацию экрана")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        f.joinConnected("g1", false);
        f.room()->onRequestScreenShareAdmission.succeed(c.admitted);
        f.foreground.onPrepareScreenCapture.succeed(c.prepared);
        EXPECT_FALSE(test::waitFor(f.call->setScreenShareEnabled(true)));
        EXPECT_FALSE(f.call->screenShareBusy());
        EXPECT_EQ(f.call->error(), c.error);
        // Both refusals come before the room is touched, so there is no switch to undo.
        EXPECT_EQ(f.room()->calls.count(QStringLiteral("setScreenShareEnabled")), 0);
    }
}

TEST(GazeboCallScreenShare, APublicationThatNeverAppearsIsWithdrawnAfterFifteenSeconds)
{
    CallFixture f;
    // The room accepts the switch but no share of its own ever shows up. The hook has to be set
    // before the join, because the room is made during it.
    f.rooms.prepare = [](FakeMediaRoom &room, int) { room.publishScreenShareOnSuccess = false; };
    f.joinConnected("g1", false);
    // The start answers true once the room's switch has succeeded; it does not wait for the
    // publication. Until that appears the controller stays busy.
    EXPECT_TRUE(test::waitFor(f.call->setScreenShareEnabled(true)));
    EXPECT_TRUE(f.call->screenShareBusy()); // wished, not yet seen
    // The two steps bracket the limit: at 14.9 s the only switch is still the start, and at 15.1 s
    // a second one with enabled false has followed.
    f.pass(14900ms);
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setScreenShareEnabled")), 1);
    f.pass(200ms);
    EXPECT_FALSE(f.call->screenShareBusy());
    EXPECT_EQ(f.room()->calls.argsOf(QStringLiteral("setScreenShareEnabled")).last()["enabled"],
              false);
    EXPECT_FALSE(f.call->error());
}

TEST(GazeboCallScreenShare, AShareEndedByThePlatformClearsTheWishWithoutAnError)
{
    CallFixture f;
    f.joinConnected("g1", false);
    ASSERT_TRUE(test::waitFor(f.call->setScreenShareEnabled(true)));
    ASSERT_TRUE(f.call->screenSharing());
    // The fake's state is altered first and announced second, so the controller already finds the
    // share gone when it handles the change.
    f.room()->setLocalScreenSharing(false);
    f.room()->emitChanged();
    EXPECT_FALSE(f.call->screenSharing());
    EXPECT_FALSE(f.call->screenShareBusy());
    EXPECT_FALSE(f.call->error());
}

TEST(GazeboCallScreenShare, WhileReconnectingStoppingWorksAndStartingDoesNot)
{
    CallFixture f;
    f.joinConnected("g1", false);
    ASSERT_TRUE(test::waitFor(f.call->setScreenShareEnabled(true)));
    f.room()->emitReconnecting();
    ASSERT_EQ(f.phase(), GazeboCallPhase::reconnecting);
    EXPECT_TRUE(test::waitFor(f.call->setScreenShareEnabled(false)));
    EXPECT_FALSE(f.call->screenSharing());
    // Nothing ends the reconnection in this test, so the start is refused in the same phase in
    // which the stop has just worked.
    EXPECT_FALSE(test::waitFor(f.call->setScreenShareEnabled(true)));
    EXPECT_FALSE(f.call->screenSharing());
}

TEST(GazeboCallScreenShare, ASwitchThatRunsOverShowsItsTextAndTheLateCompletionIsUndone)
{
    CallFixture f;
    f.joinConnected("g1", false);
    auto held = f.room()->onSetScreenShareEnabled.hold();
    Pending<bool> starting(f.call->setScreenShareEnabled(true));
    f.settle();
    // At 15.1 s the start has given up and answers false, although the room's switch is still held
    // and may yet succeed.
    f.pass(15100ms);
    ASSERT_TRUE(starting.waitDone());
    EXPECT_EQ(starting.value(), false);
    EXPECT_EQ(f.call->error(), QStringLiteral("Не удалось начать демонстрацию экрана"));
    EXPECT_FALSE(f.call->screenShareBusy());
    // The late completion: the room shares, nobody wants it, so it is switched off.
    held.complete();
    // Two rounds give the late completion, and then the switch-off that it sets off, time to run
    // before the checks.
    f.settle();
    f.settle();
    EXPECT_FALSE(f.call->screenSharing());
    const QList<Json> switches = f.room()->calls.argsOf(QStringLiteral("setScreenShareEnabled"));
    // Only the last switch is checked: whatever was sent before it, the room must end up switched
    // off.
    EXPECT_EQ(switches.last()["enabled"], false);
}
