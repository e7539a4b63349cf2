// The root's call over the production media client and the loopback media server: the ticket
// of the workspace server joins the gazebo's room, the people of the room reach the call, a
// leave leaves the room and tells the workspace server, and a removed gazebo ends the call.
// With the program's own client and a media engine whose microphone is a generated tone, the
// call's level follows the tone and the other side hears it.

#include "root_harness.h"

#include "app/product_media_client.h"
#include "audio_probes.h"
#include "features/gazebos/call/media/gst/gst_media_engine.h"
#include "features/gazebos/call/gazebo_audio_level.h"

#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/livekit_gazebo_media_room.h"
#include "features/gazebos/call/media/webrtc_media_client.h"
#include "features/gazebos/data/gazebo_store.h"
#include "test_media_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TestMediaServerOptions signallingOnly()
{
    TestMediaServerOptions options;
    options.media = false;
    return options;
}

std::size_t peopleIn(TestMediaServer &media, const QString &room)
{
    const Json state = media.state();
    const auto rooms = state.find("rooms");
    if (rooms == state.end() || !rooms->contains(room.toStdString()))
        return 0;
    return (*rooms)[room.toStdString()].size();
}

// Declared before the root, so they outlive it and every room it made.
struct RootCallMedia : ::testing::Test {
    TestMediaServer media{signallingOnly()};
    QNetworkAccessManager network;
    FakeMediaHardware hardware;
    RootHarness h;
    QString gazeboId;

    void SetUp() override
    {
        ASSERT_TRUE(media.isRunning()) << media.errors().toStdString();
        h.gazebosState.mediaUrl = media.url();
        h.gazebosState.mediaSecret = media.secret();
        h.newMediaClient = [this]() -> std::unique_ptr<MediaClient> {
            return std::make_unique<WebRtcMediaClient>(network, h.clock, hardware, nullptr);
        };
        h.dropApp();
        h.makeApp();
        gazeboId = h.gazebosState.newId();
        h.gazebosState.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
        h.signIn();
        ASSERT_TRUE(runUntil([&] {
            return h.app->gazebos().gazebo(gazeboId).has_value()
                   && h.app->realtime().status() == RealtimeStatus::Ready;
        }));
    }
    GazeboCallController &call() { return h.app->call(); }
    Gazebo gazebo() { return *h.app->gazebos().gazebo(gazeboId); }
    bool hasConnected(const QString &identity, bool local)
    {
        const QList<GazeboCallParticipant> rows = call().participants();
        return std::any_of(rows.cbegin(), rows.cend(), [&](const GazeboCallParticipant &row) {
            return row.identity == identity && row.connected && row.isLocal == local;
        });
    }
};

TEST_F(RootCallMedia, ACallJoinsTheMediaServersRoomAndLeavesIt)
{
    test::waitFor(call().join(gazebo(), false));
    ASSERT_EQ(call().phase(), GazeboCallPhase::connected) << call().errorText().toStdString();
    EXPECT_EQ(peopleIn(media, gazeboId), 1u);
    EXPECT_TRUE(hasConnected(h.ann, true));

    // Boris joins the same room from another client: the call shows him.
    WebRtcMediaClient other(network, h.clock, hardware, nullptr);
    std::unique_ptr<MediaClientRoom> boris = other.createRoom(LiveKitGazeboMediaRoom::roomOptions());
    test::waitFor(boris->connectToRoom(
        media.url(), media.token(QStringLiteral("u2"), QStringLiteral("Борис"), gazeboId)));
    ASSERT_TRUE(runUntil([&] { return hasConnected(QStringLiteral("u2"), false); }));

    test::waitFor(call().leave());
    EXPECT_EQ(call().phase(), GazeboCallPhase::idle);
    EXPECT_EQ(h.gazebosState.leaves, QStringList{gazeboId});
    ASSERT_TRUE(runUntil([&] { return peopleIn(media, gazeboId) == 1; }));

    // Joined again (past the quick rejoin of the explicit leave), the gazebo's removal ends it.
    h.clock.advance(std::chrono::seconds(11));
    test::waitFor(call().join(gazebo(), false));
    ASSERT_EQ(call().phase(), GazeboCallPhase::connected) << call().errorText().toStdString();
    ASSERT_TRUE(runUntil([&] { return peopleIn(media, gazeboId) == 2; }));
    h.gazebosState.publish(h.gazebosState.remove(gazeboId));
    ASSERT_TRUE(runUntil([&] { return call().phase() == GazeboCallPhase::idle; }));
    EXPECT_EQ(call().terminalMessage(), QStringLiteral("Доступ к беседке отозван"));
    ASSERT_TRUE(runUntil([&] { return peopleIn(media, gazeboId) == 1; }));
    boris.reset();
}

std::unique_ptr<MediaHardware> withMicrophone()
{
    auto devices = std::make_unique<FakeMediaHardware>();
    devices->devices = {audioInput(QStringLiteral("mic-1"), QStringLiteral("Микрофон")),
                        audioOutput(QStringLiteral("out-1"), QStringLiteral("Динамики"))};
    return devices;
}

// The program's media client with an engine whose microphone is a tone of 440 Hz.
struct RootCallVoice : ::testing::Test {
    TestMediaServer media;
    QNetworkAccessManager network;
    FakeMediaHardware hardware;
    ToneCaptureSource *tone = nullptr;
    RootHarness h;
    QString gazeboId;

    void SetUp() override
    {
        ASSERT_TRUE(media.isRunning()) << media.errors().toStdString();
        h.gazebosState.mediaUrl = media.url();
        h.gazebosState.mediaSecret = media.secret();
        h.newMediaClient = [this]() -> std::unique_ptr<MediaClient> {
            return std::make_unique<ProductMediaClient>(
                h.clock, [this](MediaHardware &) -> std::unique_ptr<MediaEngine> {
                    return std::make_unique<GstMediaEngine>(
                        [this](const std::optional<QString> &) {
                            auto source = std::make_unique<ToneCaptureSource>(440);
                            tone = source.get();
                            return source;
                        },
                        std::make_shared<MeasuringPlaybackSink>());
                },
                // A machine without sound cards still has a microphone in this call.
                withMicrophone());
        };
        h.dropApp();
        h.makeApp();
        gazeboId = h.gazebosState.newId();
        h.gazebosState.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
        h.signIn();
        ASSERT_TRUE(runUntil([&] {
            return h.app->gazebos().gazebo(gazeboId).has_value()
                   && h.app->realtime().status() == RealtimeStatus::Ready;
        }));
    }
    GazeboCallController &call() { return h.app->call(); }
    double level() { return call().audioLevel()->value(); }
    // Real audio flows while the fake clock moves on by the room's level sampling period.
    bool levelUntil(const std::function<bool(double)> &wanted)
    {
        return runUntil([&] {
            h.clock.advance(std::chrono::milliseconds(75));
            return wanted(level());
        }, 20'000);
    }
};

TEST_F(RootCallVoice, TheLevelFollowsTheMicrophoneAndTheOtherSideHearsIt)
{
    test::waitFor(call().join(*h.app->gazebos().gazebo(gazeboId), true), 30'000);
    ASSERT_EQ(call().phase(), GazeboCallPhase::connected) << call().errorText().toStdString();
    ASSERT_TRUE(runUntil([&] { return call().microphoneEnabled(); }, 10'000))
        << call().errorText().toStdString();

    // Boris listens from another client of the same room.
    auto borisEars = std::make_shared<MeasuringPlaybackSink>();
    GstMediaEngine borisEngine([](const std::optional<QString> &) {
        auto silent = std::make_unique<ToneCaptureSource>(660);
        silent->setSilent(true);
        return silent;
    }, borisEars);
    WebRtcMediaClient other(network, h.clock, hardware, &borisEngine);
    std::unique_ptr<MediaClientRoom> boris = other.createRoom(LiveKitGazeboMediaRoom::roomOptions());
    test::waitFor(boris->connectToRoom(
        media.url(), media.token(QStringLiteral("u2"), QStringLiteral("Борис"), gazeboId)));

    ASSERT_TRUE(levelUntil([](double value) { return value > 0.02; })) << level();
    ASSERT_TRUE(runUntil([&] { return borisEars->powerAt(440) > 1e-3; }, 20'000))
        << media.errors().toStdString();

    // Silence on the microphone: the level falls.
    ASSERT_NE(tone, nullptr);
    tone->setSilent(true);
    ASSERT_TRUE(levelUntil([](double value) { return value < 0.005; })) << level();
    tone->setSilent(false);

    // Off, then on again: the new microphone track replaces the muted one, well within the
    // controller's limit for a microphone switch, and Boris hears it.
    test::waitFor(call().setMicrophonePreferenceEnabled(false), 10'000);
    ASSERT_TRUE(runUntil([&] { return !call().microphoneEnabled() && !call().microphoneBusy(); },
                         10'000));
    ASSERT_TRUE(runUntil([&] { return borisEars->powerAt(440) < 1e-4; }, 10'000));
    QElapsedTimer switching;
    switching.start();
    test::waitFor(call().setMicrophonePreferenceEnabled(true), 10'000);
    ASSERT_TRUE(runUntil([&] { return call().microphoneEnabled() && !call().microphoneBusy(); },
                         10'000))
        << call().errorText().toStdString();
    EXPECT_LT(switching.elapsed(), 3000);
    EXPECT_EQ(call().phase(), GazeboCallPhase::connected);
    ASSERT_TRUE(runUntil([&] { return borisEars->powerAt(440) > 1e-3; }, 20'000))
        << media.errors().toStdString() << media.state().dump();

    test::waitFor(call().leave());
    EXPECT_EQ(call().phase(), GazeboCallPhase::idle);
    EXPECT_EQ(h.gazebosState.leaves, QStringList{gazeboId});
    ASSERT_TRUE(runUntil([&] { return peopleIn(media, gazeboId) == 1; }));
    boris.reset();
    drainEventLoop();
}

} // namespace
} // namespace quillora::test
