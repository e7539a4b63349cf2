// Device presence on the fake clock: a real realtime connection over the scripted transport,
// a scripted idle time, power events and lifecycle.

#include "core/platform/platform_exception.h"
#include "fake_presence_sources.h"
#include "features/users/data/device_presence_controller.h"
#include "realtime/realtime_harness.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Runs a presence controller against a live realtime connection on a fake clock and checks which
// presence frames reach the scripted transport. Tests set the idle time, announce power events or
// change the lifecycle state, then move the clock and read the frames back as short strings. The
// fixture starts out connected, but the controller does nothing until a test starts it. Idle reads
// finish only when the event loop is drained, so a drain stands between such a read and its check.
struct PresenceFixture {
    PresenceFixture()
    {
        h.connectReady();
        h.socket().clearSent();
    }

    // Presence frames the server received, as "<state> <revision>".
    QStringList frames() const
    {
        // Walks all connections in turn, so frames sent before a reconnect stay in the list ahead
        // of those on the new socket.
        QStringList out;
        for (const auto &connection : h.transport->connections()) {
            for (const QString &sent : connection->sent()) {
                const Json frame = parseJson(sent.toStdString());
                if (frame.value("type", "") == "presence.set")
                    out.append(QStringLiteral("%1 %2").arg(toQString(frame["state"].get<std::string>()))
                                   .arg(frame["revision"].get<qint64>()));
            }
        }
        return out;
    }
    // Moves the clock, the server answering now and then so the socket stays alive.
    void advance(Duration by)
    {
        // The target is fixed first because each step moves now(). For 44 s the loop takes steps
        // of 10, 10, 10, 10 and 4 s, with a pong after each one while the connection is ready.
        const Instant until = h.clock.now() + by;
        while (h.clock.now() < until) {
            const Duration step = std::min<Duration>(until - h.clock.now(), 10s);
            h.clock.advance(step);
            if (h.status() == RealtimeStatus::Ready)
                h.serverSends(QStringLiteral(R"({"type":"pong"})"));
        }
        drain();
    }
    void startAndSettle()
    {
        presence.start();
        drain();
    }

    // The controller is built from the members above it, so it must stay last. It is then also
    // destroyed first, while they still exist.
    RealtimeHarness h;
    FakeSystemIdleSource idle;
    FakeDesktopPowerSource power;
    DevicePresenceController presence{h.rt(), idle, power, h.lifecycle, h.clock};
};

} // namespace

TEST(DevicePresence, FrameTextHasItsMembersInOrder)
{
    EXPECT_EQ(presenceSetFrame(DevicePresenceIntent::active, 1),
              R"({"type":"presence.set","version":1,"state":"active","revision":1})");
    // This revision does not fit in 32 bits and must still be written as a plain integer.
    EXPECT_EQ(presenceSetFrame(DevicePresenceIntent::idle, 9'000'000'000),
              R"({"type":"presence.set","version":1,"state":"idle","revision":9000000000})");
}

TEST(DevicePresence, ThresholdCountsThreeHundredSecondsAsIdle)
{
    // The rows sit on both sides of the limit: 299,999 ms is still active and exactly 300,000 ms
    // is already idle.
    const struct {
        Duration idle;
        const char *expected;
    } cases[] = {
        {0ms, "active 1"},
        {299'999ms, "active 1"},
        {300'000ms, "idle 1"},
        {5h, "idle 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.idle.count());
        // A new fixture for each row starts the revision over, which is why every expected frame
        // ends in 1.
        PresenceFixture f;
        f.idle.idle = c.idle;
        f.startAndSettle();
        EXPECT_EQ(f.frames(), QStringList{c.expected});
        EXPECT_TRUE(f.presence.hasIntent());
    }
}

TEST(DevicePresence, SteadyPollsSendOnceAndAResumeSendsAgain)
{
    PresenceFixture f;
    f.idle.idle = 400s;
    f.startAndSettle();
    f.advance(20s);
    EXPECT_EQ(f.idle.calls(), 21); // the first at once, then one a second
    EXPECT_EQ(f.frames(), QStringList{"idle 1"});

    // A resume forces a send although the decision is still idle, so the revision goes from 1 to
    // 2.
    f.power.announce(DesktopPowerEvent::resume);
    drain();
    EXPECT_EQ(f.frames(), (QStringList{"idle 1", "idle 2"}));
    EXPECT_EQ(f.presence.revision(), 2);
}

TEST(DevicePresence, ChangesAreSentAtTheNextPoll)
{
    PresenceFixture f;
    f.startAndSettle();
    f.idle.idle = 300s;
    f.advance(1s);
    f.idle.idle = 2s;
    f.advance(1s);
    // Both states share one revision counter, which rises by one with each frame sent.
    EXPECT_EQ(f.frames(), (QStringList{"active 1", "idle 2", "active 3"}));
    EXPECT_EQ(f.presence.intent(), DevicePresenceIntent::active);
}

TEST(DevicePresence, RenewsEveryFortyFiveSecondsOnlyWhileActive)
{
    PresenceFixture f;
    f.startAndSettle();
    // The first frame went out at 0 s, so nothing is due at 44 s and the next second brings the
    // renewal.
    f.advance(44s);
    EXPECT_EQ(f.frames(), QStringList{"active 1"});
    f.advance(1s);
    EXPECT_EQ(f.frames(), (QStringList{"active 1", "active 2"}));
    f.advance(45s);
    EXPECT_EQ(f.frames().size(), 3);

    // Idle: no renewal at all.
    f.idle.idle = 301s;
    f.advance(1s);
    EXPECT_EQ(f.frames().last(), "idle 4");
    f.advance(200s);
    EXPECT_EQ(f.frames().size(), 4);

    // Active again: the period starts at the change.
    f.idle.idle = 0s;
    f.advance(1s);
    EXPECT_EQ(f.frames().last(), "active 5");
    // The change came 292 s after the start. A period counted from the start would end at 315 s,
    // inside these 44 s, and the size check would catch the extra frame.
    f.advance(44s);
    EXPECT_EQ(f.frames().size(), 5);
    f.advance(1s);
    EXPECT_EQ(f.frames().last(), "active 6");
}

TEST(DevicePresence, NothingGoesOutWhileNotReadyAndReadySendsTheDecision)
{
    PresenceFixture f;
    f.startAndSettle();
    ASSERT_EQ(f.frames(), QStringList{"active 1"});

    f.h.socket().closeFromServer(1006);
    ASSERT_EQ(f.h.status(), RealtimeStatus::Reconnecting);
    f.idle.idle = 300s;
    // One second covers both the next poll and the retry delay.
    f.h.clock.advance(1s); // the poll decides idle; the retry opens a new socket
    drain();
    EXPECT_EQ(f.presence.intent(), DevicePresenceIntent::idle);
    // A decision alone does not use up a revision. It rises when a frame is sent, so the new
    // socket carries "idle 2".
    EXPECT_EQ(f.presence.revision(), 1);
    EXPECT_EQ(f.frames(), QStringList{"active 1"});

    ASSERT_EQ(f.h.status(), RealtimeStatus::Connecting);
    f.h.serverSendsReady();
    EXPECT_EQ(f.frames(), (QStringList{"active 1", "idle 2"}));
}

TEST(DevicePresence, BeforeTheFirstDecisionReadySendsNothing)
{
    PresenceFixture f;
    // The hold must be in place before start(), which asks for the idle time at once.
    Completer<std::optional<Duration>> firstRead = f.idle.script.hold(); // no answer yet
    f.presence.start();
    drain();
    f.h.serverSendsReady();
    EXPECT_TRUE(f.frames().isEmpty());
    EXPECT_FALSE(f.presence.hasIntent());

    firstRead.complete(std::nullopt); // let the read finish before the fixture goes
    drain();
}

TEST(DevicePresence, SuspendIsIdleAtOnceAndResumeLooksAgain)
{
    PresenceFixture f;
    f.startAndSettle();
    // No drain is needed here: suspend is decided without reading the idle time, which still says
    // 0 s.
    f.power.announce(DesktopPowerEvent::suspend);
    EXPECT_EQ(f.frames(), (QStringList{"active 1", "idle 2"}));
    f.power.announce(DesktopPowerEvent::suspend); // no change
    EXPECT_EQ(f.frames().size(), 2);

    f.power.announce(DesktopPowerEvent::resume);
    drain();
    EXPECT_EQ(f.frames(), (QStringList{"active 1", "idle 2", "active 3"}));
}

TEST(DevicePresence, ForegroundPollsAtOnceWithoutForce)
{
    PresenceFixture f;
    f.startAndSettle();
    const int before = f.idle.calls();
    f.h.lifecycle.setState(AppLifecycleState::Inactive);
    f.h.lifecycle.setState(AppLifecycleState::Resumed);
    drain();
    // The two state changes cause one read between them. Unlike a power resume, an unchanged
    // answer is not sent again.
    EXPECT_EQ(f.idle.calls(), before + 1);
    EXPECT_EQ(f.frames(), QStringList{"active 1"}); // unchanged: nothing sent
}

TEST(DevicePresence, AnIdleTimeThatCannotBeToldKeepsTheDecision)
{
    PresenceFixture f;
    f.startAndSettle();
    // Covers both ways of having no answer: the first poll throws, and the later ones get none
    // from the fallback.
    f.idle.script.fail(PlatformException(QStringLiteral("IDLE_UNAVAILABLE")));
    f.idle.idle = std::nullopt;
    f.advance(5s);
    f.power.announce(DesktopPowerEvent::resume); // forced, but nothing known
    drain();
    EXPECT_EQ(f.presence.intent(), DevicePresenceIntent::active);
    EXPECT_EQ(f.frames(), QStringList{"active 1"});
}

TEST(DevicePresence, StopSendsNothingAndStartBeginsAgainKeepingTheRevision)
{
    PresenceFixture f;
    f.startAndSettle();
    f.presence.stop();
    EXPECT_FALSE(f.presence.isStarted());
    f.power.announce(DesktopPowerEvent::suspend);
    f.h.serverSendsReady();
    const int calls = f.idle.calls();
    f.advance(100s);
    EXPECT_EQ(f.idle.calls(), calls);
    EXPECT_EQ(f.frames(), QStringList{"active 1"});

    f.startAndSettle();
    // The restarted controller sends its decision although the state is the same as before, and
    // the revision carries on at 2.
    EXPECT_EQ(f.frames(), (QStringList{"active 1", "active 2"}));
    f.presence.stop();
    f.presence.stop();
}

TEST(DevicePresence, StartTwiceRunsOnePoll)
{
    PresenceFixture f;
    f.presence.start();
    f.presence.start();
    drain();
    f.advance(10s);
    // One read at the start plus ten ticks. A second running poll would add its own reads.
    EXPECT_EQ(f.idle.calls(), 11);
    EXPECT_EQ(f.frames(), QStringList{"active 1"});
}

TEST(DevicePresence, AReadThatOutlivesStopIsDropped)
{
    PresenceFixture f;
    Completer<std::optional<Duration>> held = f.idle.script.hold();
    f.presence.start();
    drain();
    f.presence.stop();
    // Zero idle time would mean active if it were accepted, so the missing intent shows that the
    // late answer was dropped.
    held.complete(Duration(0));
    drain();
    EXPECT_TRUE(f.frames().isEmpty());
    EXPECT_FALSE(f.presence.hasIntent());
}

TEST(DevicePresence, TicksWhileAReadRunsDoNothing)
{
    PresenceFixture f;
    Completer<std::optional<Duration>> held = f.idle.script.hold();
    f.startAndSettle();
    f.advance(5s);
    // Five ticks passed while the first read was waiting, and none of them started another.
    EXPECT_EQ(f.idle.calls(), 1);
    held.complete(Duration(0));
    drain();
    EXPECT_EQ(f.frames(), QStringList{"active 1"});
    f.advance(1s);
    EXPECT_EQ(f.idle.calls(), 2);
}
