// A failed media transport: the room resumes its signalling, but only says it is back once the
// transport works again, and ends when it does not within the reconnect window. The media
// engine is scripted here; the signalling is real, against the loopback media server.

#include "media_loopback_fixture.h"

#include "fake_clock.h"
#include "features/gazebos/call/media/media_engine.h"

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;
using namespace std::chrono_literals;

class ScriptedPeerSession final : public MediaPeerSession {
public:
    void fail()
    {
        failed = true;
        if (onFailed)
            onFailed();
    }
    bool failed = false;

    void addTrack(std::shared_ptr<WebRtcLocalTrack>) override {}
    void removeTrack(const QString &) override {}
    QCoro::Task<QString> createPublisherOffer(bool) override { co_return QString(); }
    QCoro::Task<> setPublisherAnswer(QString) override { co_return; }
    QCoro::Task<QString> answerSubscriberOffer(QString) override { co_return QString(); }
    void addRemoteCandidate(media::signal::SignalTarget, const QString &) override {}
    void close() override {}
    bool transportFailed() const override { return failed; }
};

class ScriptedMediaEngine final : public MediaEngine {
public:
    std::unique_ptr<MediaPeerSession> createSession(const QList<media::signal::ICEServer> &,
                                                    const MediaRoomOptions &) override
    {
        auto made = std::make_unique<ScriptedPeerSession>();
        session = made.get();
        return made;
    }
    QCoro::Task<std::shared_ptr<WebRtcLocalTrack>> captureAudio(AudioCaptureOptions) override
    {
        co_return std::shared_ptr<WebRtcLocalTrack>();
    }
    QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureScreen(ScreenShareCaptureOptions) override
    {
        co_return std::shared_ptr<WebRtcLocalTrack>();
    }

    ScriptedPeerSession *session = nullptr;
};

class MediaTransportFailureTest : public MediaLoopbackFixture {
protected:
    MediaTransportFailureTest() : MediaLoopbackFixture(withoutPings()) {}

    // No ping falls due while the test moves the clock through the reconnect window.
    static TestMediaServerOptions withoutPings()
    {
        TestMediaServerOptions options = signallingOnly();
        options.pingIntervalSeconds = 120;
        options.pingTimeoutSeconds = 120;
        return options;
    }
    int waits() const
    {
        return int(log.lines().filter(QStringLiteral("waiting for the failed media connection")).size());
    }

    FakeClock fakeClock;
    ScriptedMediaEngine engine;
    WebRtcMediaClient scripted{network, fakeClock, hardware, &engine};
};

TEST_F(MediaTransportFailureTest, TheRoomIsBackOnlyWhenTheTransportWorksAgainElseItEnds)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"),
                              QStringLiteral("gazebo-1"), &scripted);
    ScriptedPeerSession *session = engine.session;
    ASSERT_TRUE(session);

    // The transport fails: the signalling resumes, yet no "reconnected" while media is gone.
    session->fail();
    EXPECT_EQ(anna.count(Kind::reconnecting), 1);
    ASSERT_TRUE(runUntil([&] { return waits() == 1; }));
    fakeClock.advance(10s);
    EXPECT_EQ(anna.count(Kind::reconnected), 0);
    EXPECT_EQ(anna.count(Kind::disconnected), 0);
    // Its checks succeed again: the room is back.
    session->failed = false;
    fakeClock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::reconnected) == 1; }));

    // Failed again and never mended: the room ends when the window closes, and says why.
    session->fail();
    EXPECT_EQ(anna.count(Kind::reconnecting), 2);
    ASSERT_TRUE(runUntil([&] { return waits() == 2; }));
    fakeClock.advance(WebRtcMediaRoom::kReconnectWindow);
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::disconnected) == 1; }));
    EXPECT_EQ(anna.events.last().disconnectReason, QStringLiteral("signalClose"));
    EXPECT_EQ(anna.count(Kind::reconnected), 1);
    EXPECT_FALSE(anna.room->localParticipant());
    expectNoSecretsLogged();
}

} // namespace
} // namespace quillora::test
