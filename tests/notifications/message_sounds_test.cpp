/*
 * Reports message ids to MessageSounds and reads from the scripted players' log what was heard. A
 * report has to pass several gates: the id is new, the application is in front, the switch is on,
 * the same sound did not play within 400 ms, and the run is not muted. Some gates are asked again
 * when a clip has finished loading. Time comes from a fake clock, so the tests advance it by hand,
 * and the event loop is drained after each report so that the play has run before the log is read.
 */
#include "event_loop.h"
#include "fake_app_lifecycle.h"
#include "fake_clock.h"
#include "in_memory_preferences.h"
#include "features/notifications/data/message_sounds.h"
#include "scripted_players.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// The debug-console lines written while it lives.
class ConsoleCapture {
public:
    // Qt takes a plain function pointer here, so the lambda can't capture and reaches the lines
    // through a static pointer. That allows one capture at a time: a second would take over the
    // pointer and clear it when it ends. Messages without the [sounds] prefix are dropped
    // meanwhile.
    ConsoleCapture()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                if (s_lines && message.startsWith(QLatin1String("[sounds]")))
                    *s_lines << message;
            });
    }
    ~ConsoleCapture()
    {
        // The old handler goes back first, so the capturing one is no longer installed when its
        // target is cleared.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous;
};

class MessageSoundsTest : public ::testing::Test {
protected:
    // Members are built in the order written and destroyed in reverse, and the later ones hold on
    // to the earlier ones, so `sounds` has to stay last.
    FakeClock clock;
    FakeAppLifecycle lifecycle;
    AppInFront inFront{lifecycle};
    InMemoryPreferences preferences;
    SharedPreferencesSoundStore store{preferences};
    SoundSettings settings{[] { return QStringLiteral("u1"); }, store};
    test::ScriptedPlayers players;
    AudioSoundOutput output{players.opener()};
    MessageSounds sounds{inFront, output, settings, clock};

    // Runs whatever the constructors left pending, so each test begins from a settled state.
    void SetUp() override { test::drain(); }

    void received(const QString &id)
    {
        sounds.received(id);
        test::drain();
    }
    void sent(const QString &id)
    {
        sounds.sent(id);
        test::drain();
    }
    // The sounds that started, in order ("received", "sent").
    QStringList played()
    {
        // Cuts the 7 characters of "resume ", so "resume sent" becomes "sent". The clips log a
        // resume before they fail, so a failed start would be listed too.
        QStringList names;
        for (const QString &line : std::as_const(players.log())) {
            if (line.startsWith(QLatin1String("resume ")))
                names << line.mid(7);
        }
        return names;
    }
    void setEnabled(bool enabled) { test::waitFor(settings.setEnabled(enabled)); }
};

} // namespace

TEST_F(MessageSoundsTest, EachMessageIdGetsOneTurn)
{
    received(QStringLiteral("m1"));
    // Longer than the 400 ms gap, so the repeated id is the one thing that can silence the second
    // report.
    clock.advance(1s);
    received(QStringLiteral("m1"));
    EXPECT_EQ(played(), QStringList{"received"});

    // Whichever sound asks first has the turn.
    clock.advance(1s);
    sent(QStringLiteral("m2"));
    clock.advance(1s);
    received(QStringLiteral("m2"));
    EXPECT_EQ(played(), (QStringList{"received", "sent"}));
}

TEST_F(MessageSoundsTest, RemembersTheLast256Ids)
{
    // The loop reports 257 ids, m0 to m256, each 400 ms after the last so that the gap lets every
    // one play. With room for 256, m0 has dropped out and m1 is the oldest left.
    for (int i = 0; i <= 256; ++i) {
        received(QStringLiteral("m%1").arg(i));
        clock.advance(400ms);
    }
    EXPECT_EQ(played().size(), 257);
    // Has to come before m0 is reported again, because taking m0 back in would push m1 out.
    received(QStringLiteral("m1")); // still remembered
    EXPECT_EQ(played().size(), 257);
    received(QStringLiteral("m0")); // pushed out by the 257th: judged afresh
    EXPECT_EQ(played().size(), 258);
}

TEST_F(MessageSoundsTest, EachSoundPlaysAtMostOncePer400Milliseconds)
{
    struct Case {
        const char *name;
        Duration gap;
        MessageSound second;
        QStringList played;
    };
    // The limit itself is allowed: 399 ms is too soon, 400 ms is enough. Each sound keeps its own
    // gap, so "sent" may follow "received" with no delay.
    const Case cases[] = {
        {"399 ms later", 399ms, MessageSound::Received, {"received"}},
        {"400 ms later", 400ms, MessageSound::Received, {"received", "received"}},
        {"the other sound at once", 0ms, MessageSound::Sent, {"received", "sent"}},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        players.log().clear();
        // Gets past the gap left by the previous case, since all cases share one `sounds`; the
        // round number keeps their ids apart for the same reason.
        clock.advance(1s);
        received(QStringLiteral("first-%1").arg(round));
        clock.advance(c.gap);
        const QString second = QStringLiteral("second-%1").arg(round++);
        if (c.second == MessageSound::Received)
            received(second);
        else
            sent(second);
        EXPECT_EQ(played(), c.played);
    }
}

TEST_F(MessageSoundsTest, NothingPlaysInTheBackgroundAndThoseIdsStaySilent)
{
    lifecycle.setState(AppLifecycleState::Inactive);
    received(QStringLiteral("m1"));
    EXPECT_TRUE(players.log().isEmpty());
    lifecycle.setState(AppLifecycleState::Resumed);
    // In front again, but m1 used up its turn in the background, so coming back does not set off
    // sounds for old messages. A message reported with the switch off is treated differently, as a
    // later test shows.
    received(QStringLiteral("m1"));
    EXPECT_TRUE(players.log().isEmpty());
    received(QStringLiteral("m2"));
    EXPECT_EQ(played(), QStringList{"received"});
}

TEST_F(MessageSoundsTest, ASoundStillLoadingIsNotHeardOnceItIsNoLongerWanted)
{
    struct Case {
        const char *name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"the application left the front",
         [this] {
             // The application is back in front before the clip has loaded, so looking at the
             // current state alone would let the sound through. Having left in the meantime is
             // enough to cancel it.
             lifecycle.setState(AppLifecycleState::Hidden);
             lifecycle.setState(AppLifecycleState::Resumed);
         }},
        {"the switch went off", [this] { setEnabled(false); }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new output has no clip yet, so each case has to open one and can be held at that
        // point.
        AudioSoundOutput freshOutput(players.opener());
        MessageSounds freshSounds(inFront, freshOutput, settings, clock);
        players.log().clear();
        players.holdOpenings();
        freshSounds.received(QStringLiteral("loading-%1").arg(round++));
        test::drain();
        c.meanwhile();
        players.releaseOpenings();
        test::drain();
        // The clip is opened and rewound, then refused at the last step, so no "resume received"
        // follows.
        EXPECT_EQ(players.log(), (QStringList{"open received", "rewind received"}));
        // A sound that is no longer wanted does not count as a failure towards muting.
        EXPECT_FALSE(freshSounds.isMuted());
        // The settings are shared by the cases, so the switch is put back on for the next one.
        setEnabled(true);
    }
}

TEST_F(MessageSoundsTest, AMessageReportedWhileTheSwitchIsOffIsJudgedAgainLater)
{
    setEnabled(false);
    received(QStringLiteral("m1"));
    EXPECT_TRUE(players.log().isEmpty());
    setEnabled(true);
    // The clock has not moved, so the silent report took neither the id's turn nor the 400 ms gap.
    received(QStringLiteral("m1"));
    EXPECT_EQ(played(), QStringList{"received"});
}

TEST_F(MessageSoundsTest, TwoFailuresInARowMuteTheRun)
{
    struct Case {
        const char *name;
        std::vector<bool> fails; // per attempt
        bool muted;
    };
    // Failures must be consecutive. In "fail, play, fail" the count goes 1, 0, 1 and never reaches
    // two.
    const Case cases[] = {
        {"fail, fail", {true, true}, true},
        {"fail, play, fail", {true, false, true}, false},
        {"play, fail", {false, true}, false},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        AudioSoundOutput freshOutput(players.opener());
        // Muting lasts as long as the object, so each case needs its own.
        MessageSounds freshSounds(inFront, freshOutput, settings, clock);
        for (const bool fails : c.fails) {
            players.failResumes() = fails ? 1 : 0;
            freshSounds.received(QStringLiteral("m-%1").arg(round++));
            test::drain();
            // Without this step the gap would swallow the next report, and it would not count as
            // an attempt.
            clock.advance(1s);
        }
        EXPECT_EQ(freshSounds.isMuted(), c.muted);
        EXPECT_EQ(console.lines.count(QStringLiteral("[sounds] received failed: no audio device")),
                  std::count(c.fails.begin(), c.fails.end(), true));
        EXPECT_EQ(console.lines.contains(
                      QStringLiteral("[sounds] muted for this session after repeated failures")),
                  c.muted);

        // Once muted, nothing is even attempted.
        players.log().clear();
        // The sent clip was not opened in this case, so an unmuted run logs at least its opening,
        // and an empty log can only mean that nothing was tried.
        freshSounds.sent(QStringLiteral("m-%1").arg(round++));
        test::drain();
        EXPECT_EQ(players.log().isEmpty(), c.muted);
    }
}

TEST_F(MessageSoundsTest, DisposeReleasesThePlayersAndEndsTheSounds)
{
    received(QStringLiteral("m1"));
    test::waitFor(sounds.dispose());
    EXPECT_TRUE(players.log().contains(QStringLiteral("dispose received")));
    lifecycle.setState(AppLifecycleState::Hidden);
    // Leaving the front no longer moves the generation after dispose(), so the lifecycle is not
    // followed any more.
    EXPECT_EQ(sounds.frontGeneration(), 0u);
    lifecycle.setState(AppLifecycleState::Resumed);
    // Removes the earlier play and the dispose entries, so that anything in the log afterwards
    // comes from m2.
    players.log().clear();
    clock.advance(1s);
    // A new id, in front, past the gap and with the switch on: all that can silence it is the
    // earlier dispose().
    received(QStringLiteral("m2"));
    EXPECT_TRUE(players.log().isEmpty());
}
