// The recording controller following the call: when it asks, what an answer means, stale
// answers, failures, and the forced-exit binding's effect on the call.

#include "call_controller_fixture.h"

#include "features/gazebos/call/gazebo_recording_controller.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The call lives in the base, so it is built before the recording controller and destroyed after
// it, which the reference handed to that controller needs. A scripted answer serves one query;
// after it the queries are answered as inactive again.
struct RecordingFixture : CallFixture {
    ScriptedCall<GazeboActiveRecordingState> onQuery{"activeRecording"};
    QStringList asked;
    std::unique_ptr<GazeboRecordingController> recording;

    RecordingFixture()
    {
        onQuery.answerAlways([] { return GazeboActiveRecordingState::inactive(); });
        recording = std::make_unique<GazeboRecordingController>(
            *call,
            [this](QString gazeboId) {
                asked.append(gazeboId);
                return onQuery.next();
            },
            clock);
    }
    // The body of the destructor runs before any member is destroyed, so the controller is
    // disposed while the call, the script and the list it uses still exist.
    ~RecordingFixture() { recording->dispose(); }

    GazeboActiveRecordingState recordingSince(Instant startedAt, const char *id = "r1")
    {
        return GazeboActiveRecordingState{true, QString::fromUtf8(id), startedAt};
    }
};

} // namespace

TEST(GazeboRecordingController, AsksOnlyOnceConnectedThenPollsOneAtATime)
{
    RecordingFixture f;
    // While the ticket is held the call is only joining, and the empty list shows that joining
    // alone asks nothing.
    auto ticket = f.onTicket.hold();
    Pending<> joining(f.call->join(f.gazebo("A"), false));
    f.settle();
    EXPECT_TRUE(f.asked.isEmpty());
    const Instant since = f.clock.now();
    // Scripted before the ticket is released, because the first query goes out as soon as the call
    // is connected.
    f.onQuery.succeed(f.recordingSince(since));
    ticket.complete(f.ticketFor(QStringLiteral("A")));
    ASSERT_TRUE(joining.waitDone());
    f.settle();
    EXPECT_EQ(f.asked, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(f.recording->isRecording());
    EXPECT_EQ(f.recording->startedAt(), since);

    // A slow answer: the ticks in between ask nothing.
    auto slow = f.onQuery.hold();
    // Two seconds bring the second query, which stays unanswered. The next five would have room
    // for two more ticks, yet the count stays at 2. Once the answer is in, the next tick asks the
    // third.
    f.pass(2s);
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_TRUE(f.recording->isRefreshing());
    f.pass(5s);
    EXPECT_EQ(f.asked.size(), 2);
    slow.complete(GazeboActiveRecordingState::inactive());
    f.settle();
    EXPECT_FALSE(f.recording->isRecording());
    f.pass(2s);
    EXPECT_EQ(f.asked.size(), 3);
}

TEST(GazeboRecordingController, WhatAnAnswerMeans)
{
    struct Case {
        const char *name;
        std::function<void(RecordingFixture &)> script;
        bool recording;
    };
    const Case cases[] = {
        {"active with an id and a start",
         [](RecordingFixture &f) { f.onQuery.succeed(f.recordingSince(f.clock.now())); }, true},
        {"active with an empty id",
         [](RecordingFixture &f) { f.onQuery.succeed(f.recordingSince(f.clock.now(), "")); },
         false},
        {"inactive", [](RecordingFixture &) {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFixture f;
        c.script(f);
        f.joinConnected("A", false);
        f.settle();
        EXPECT_EQ(f.recording->isRecording(), c.recording);
        // The start follows the same rule as the flag: with an empty id the answer is not taken as
        // a recording, and its start is dropped too.
        EXPECT_EQ(f.recording->startedAt().has_value(), c.recording);
    }
}

TEST(GazeboRecordingController, AFailureKeepsTheLastKnownState)
{
    RecordingFixture f;
    f.onQuery.succeed(f.recordingSince(f.clock.now()));
    f.joinConnected("A", false);
    f.settle();
    ASSERT_TRUE(f.recording->isRecording());
    f.onQuery.fail(GazebosSessionInvalidException());
    // Just over one interval, so exactly one more query, the failing one, has been made. It ends
    // the refresh but leaves the recording shown.
    f.pass(2100ms);
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_TRUE(f.recording->isRecording());
    EXPECT_FALSE(f.recording->isRefreshing());
    // The next answer decides.
    f.pass(2s);
    EXPECT_FALSE(f.recording->isRecording());
}

TEST(GazeboRecordingController, ASwitchClearsAtOnceAndAsksForTheNewGazebo)
{
    RecordingFixture f;
    f.onQuery.succeed(f.recordingSince(f.clock.now()));
    f.joinConnected("A", false);
    f.settle();
    ASSERT_TRUE(f.recording->isRecording());
    // The held leave keeps the call between the two gazebos, which shows that the state is cleared
    // when the switch begins and not when the new call connects.
    auto leaveHeld = f.onLeave.hold();
    Pending<> switching(f.call->switchTo(f.gazebo("B")));
    f.settle();
    EXPECT_FALSE(f.recording->isRecording());
    EXPECT_FALSE(f.recording->followedGazeboId());
    leaveHeld.complete();
    ASSERT_TRUE(switching.waitDone());
    f.settle();
    EXPECT_EQ(f.asked.last(), QStringLiteral("B"));
    EXPECT_EQ(f.recording->followedGazeboId(), QStringLiteral("B"));
}

TEST(GazeboRecordingController, ALateAnswerAfterTheCallEndedChangesNothing)
{
    RecordingFixture f;
    // The very first query is held, so it is still open when the call ends.
    auto held = f.onQuery.hold();
    f.joinConnected("A", false);
    ASSERT_TRUE(f.recording->isRefreshing());
    test::waitFor(f.call->leave());
    // The late answer reports an active recording, since an inactive one would look the same
    // whether it was ignored or accepted.
    held.complete(f.recordingSince(f.clock.now()));
    f.settle();
    EXPECT_FALSE(f.recording->isRecording());
    EXPECT_FALSE(f.recording->isRefreshing());
    // Time for two more ticks; the count of 1 shows that the polling ended with the call.
    f.pass(5s);
    EXPECT_EQ(f.asked.size(), 1);
}

TEST(GazeboRecordingController, RefreshAndClear)
{
    RecordingFixture f;
    test::waitFor(f.recording->refresh()); // nothing followed: nothing asked
    EXPECT_TRUE(f.asked.isEmpty());
    f.joinConnected("A", false);
    f.settle();
    // A refresh by hand asks at once, without waiting for the next tick: one query from the
    // connection and one from here.
    test::waitFor(f.recording->refresh());
    EXPECT_EQ(f.asked.size(), 2);
    // The call is still connected, but after a clear it is no longer followed, so the ticks that
    // would fall in the next five seconds ask nothing.
    f.recording->clear();
    EXPECT_FALSE(f.recording->followedGazeboId());
    f.pass(5s);
    EXPECT_EQ(f.asked.size(), 2);
}
