// The program's media client makes its media stack when a call first needs it: creating the
// client (at the root's start, before the first frame) and a room makes neither the engine nor
// the machine's devices; the first capture makes the engine once, with the output and volume
// chosen before it; devices are made at the first question and pass their notices on.

#include "app/deferred_media.h"
#include "app/product_media_client.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_media_client.h"
#include "features/gazebos/call/livekit_gazebo_media_room.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Counts what the client asks of it; captures answer no track.
struct CountingEngine final : MediaEngine {
    int *sessions;
    std::vector<std::optional<QString>> outputs;
    std::vector<double> volumes;

    explicit CountingEngine(int *sessionCount) : sessions(sessionCount) {}
    std::unique_ptr<MediaPeerSession> createSession(const QList<media::signal::ICEServer> &,
                                                    const MediaRoomOptions &) override
    {
        ++*sessions;
        return nullptr;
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
    void switchAudioOutput(const std::optional<QString> &id) override { outputs.push_back(id); }
    void setPlaybackVolume(double volume) override { volumes.push_back(volume); }
};

TEST(ProductMediaDeferred, TheClientMakesItsEngineAtTheFirstCaptureNotBefore)
{
    FakeClock clock;
    int made = 0;
    int sessions = 0;
    ProductMediaClient client(
        clock,
        [&](MediaHardware &) -> std::unique_ptr<MediaEngine> {
            ++made;
            return std::make_unique<CountingEngine>(&sessions);
        },
        std::make_unique<FakeMediaHardware>());
    const std::unique_ptr<MediaClientRoom> room =
        client.createRoom(LiveKitGazeboMediaRoom::roomOptions());
    EXPECT_EQ(made, 0);

    test::waitFor(client.createAudioTrack(AudioCaptureOptions{}));
    test::waitFor(client.createScreenShareTrack(ScreenShareCaptureOptions{}));
    EXPECT_EQ(made, 1);
}

TEST(ProductMediaDeferred, ChoicesMadeBeforeTheEngineReachItWhenItIsMade)
{
    int sessions = 0;
    CountingEngine *engine = nullptr;
    DeferredMediaEngine deferred([&]() -> std::unique_ptr<MediaEngine> {
        auto made = std::make_unique<CountingEngine>(&sessions);
        engine = made.get();
        return made;
    });
    deferred.switchAudioOutput(QStringLiteral("out-1"));
    deferred.switchAudioOutput(QStringLiteral("out-2"));
    deferred.setPlaybackVolume(0.5);
    EXPECT_FALSE(deferred.made());

    EXPECT_EQ(deferred.createSession({}, MediaRoomOptions{}), nullptr);
    ASSERT_TRUE(engine);
    EXPECT_EQ(sessions, 1);
    // Only the last choice of each: the engine plays to one output at one volume.
    EXPECT_EQ(engine->outputs, std::vector<std::optional<QString>>{QStringLiteral("out-2")});
    EXPECT_EQ(engine->volumes, std::vector<double>{0.5});

    deferred.switchAudioOutput(std::nullopt);
    deferred.createSession({}, MediaRoomOptions{});
    EXPECT_EQ(sessions, 2);
    EXPECT_EQ(engine->outputs.back(), std::nullopt);
}

TEST(ProductMediaDeferred, AFactoryWithoutAnEngineFailsEachSessionAndCapture)
{
    DeferredMediaEngine deferred([] { return std::unique_ptr<MediaEngine>(); });
    EXPECT_THROW(deferred.createSession({}, MediaRoomOptions{}), std::runtime_error);
    EXPECT_THROW(test::waitFor(deferred.captureAudio(AudioCaptureOptions{})), std::runtime_error);
    EXPECT_FALSE(deferred.made());
}

TEST(ProductMediaDeferred, DevicesAreMadeAtTheFirstQuestionAndPassTheirNoticesOn)
{
    FakeMediaHardware *devices = nullptr;
    DeferredMediaHardware deferred([&] {
        auto made = std::make_unique<FakeMediaHardware>();
        made->devices = {audioInput(QStringLiteral("mic-1"), QStringLiteral("Микрофон"))};
        made->selectedInput = QStringLiteral("mic-1");
        devices = made.get();
        return made;
    });
    int changed = 0;
    int selection = 0;
    QObject::connect(&deferred, &MediaHardware::devicesChanged, [&] { ++changed; });
    QObject::connect(&deferred, &MediaHardware::selectionChanged, [&] { ++selection; });
    EXPECT_FALSE(deferred.made());

    EXPECT_EQ(deferred.selectedAudioInputId(), QStringLiteral("mic-1"));
    ASSERT_TRUE(devices);
    EXPECT_EQ(test::waitFor(deferred.enumerateDevices()).size(), 1);

    devices->changeDevices({});
    deferred.selectAudioOutput(audioOutput(QStringLiteral("out-1"), QStringLiteral("Динамики")));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(deferred.selectedAudioOutputId(), QStringLiteral("out-1"));
}

} // namespace
} // namespace quillora::test
