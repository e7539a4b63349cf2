// The production media client on the loopback media server, optimised build:
//
// - mouth-to-ear latency: one room publishes a click (a short loud burst) from its microphone;
//   the time until the other room's playback receives it (decoded, before the output device's
//   own buffer), averaged over several clicks;
// - CPU: two clients in this process, each publishing one audio stream and receiving the
//   other's; the process's CPU time over a while of steady media, per client, as a share of
//   one core.
//
// Both are reported as counters (latency_ms, cpu_percent_per_client).

#include "audio_probes.h"
#include "event_loop.h"
#include "fake_media_client.h"
#include "features/gazebos/call/livekit_gazebo_media_room.h"
#include "features/gazebos/call/media/gst/gst_media_engine.h"
#include "features/gazebos/call/media/webrtc_media_client.h"
#include "test_media_server.h"

#include "core/time/clock.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace quillora;
using SteadyClock = std::chrono::steady_clock;

// Runs the event loop for `ms` as the application does: waiting for events, not polling.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A microphone of silence with a 60 ms burst at 1 kHz every `period`, paced in real time; the
// moment each burst starts is kept.
class ClickSource final : public AudioCaptureSource {
public:
    ~ClickSource() override { stop(); }
    void start(FrameCallback onFrame) override
    {
        m_running = true;
        m_thread = std::thread([this, onFrame = std::move(onFrame)] {
            std::vector<int16_t> frame(kCallFrameSamples);
            auto next = SteadyClock::now();
            for (qint64 index = 0; m_running; ++index) {
                const int inPeriod = int(index % 50); // a click every 500 ms
                const bool loud = inPeriod < 6 && index > 100;
                for (int i = 0; i < kCallFrameSamples; ++i)
                    frame[size_t(i)] = loud ? int16_t(16000 * std::sin(2 * M_PI * 1000.0
                                                       * double(index * kCallFrameSamples + i)
                                                       / kCallSampleRate))
                                            : int16_t(0);
                if (loud && inPeriod == 0) {
                    std::lock_guard lock(mutex);
                    clicks.push_back(SteadyClock::now());
                }
                onFrame(frame);
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    }
    void stop() override
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::mutex mutex;
    std::vector<SteadyClock::time_point> clicks;

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// A playback sink that notes when loud audio arrives after a quiet stretch.
class OnsetSink final : public AudioPlaybackSink {
public:
    void write(const QString &, std::span<const int16_t> samples) override
    {
        double sum = 0;
        for (const int16_t s : samples)
            sum += double(s) * s;
        const double rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size())) / 32768;
        std::lock_guard lock(mutex);
        if (rms > 0.05 && quiet)
            onsets.push_back(SteadyClock::now());
        quiet = rms < 0.01;
    }
    void trackEnded(const QString &) override {}

    std::mutex mutex;
    std::vector<SteadyClock::time_point> onsets;
    bool quiet = true;
};

struct Side {
    std::shared_ptr<AudioPlaybackSink> sink;
    std::unique_ptr<GstMediaEngine> engine;
    std::unique_ptr<WebRtcMediaClient> client;
    std::unique_ptr<MediaClientRoom> room;
};

void mediaOnLoopback(benchmark::State &state)
{
    test::TestMediaServer server;
    SystemClock clock;
    QNetworkAccessManager network;
    test::FakeMediaHardware hardware;
    ClickSource *clicks = nullptr;
    auto onsets = std::make_shared<OnsetSink>();
    Side a, b;
    a.sink = std::make_shared<test::MeasuringPlaybackSink>();
    b.sink = onsets;
    a.engine = std::make_unique<GstMediaEngine>(
        [&clicks](const std::optional<QString> &) {
            auto source = std::make_unique<ClickSource>();
            clicks = source.get();
            return source;
        },
        a.sink);
    b.engine = std::make_unique<GstMediaEngine>(
        [](const std::optional<QString> &) {
            return std::make_unique<test::ToneCaptureSource>(660);
        },
        b.sink);
    int n = 0;
    for (Side *side : {&a, &b}) {
        side->client = std::make_unique<WebRtcMediaClient>(network, clock, hardware,
                                                           side->engine.get());
        side->room = side->client->createRoom(LiveKitGazeboMediaRoom::roomOptions());
        const QString identity = QStringLiteral("u-%1").arg(++n);
        test::waitFor(side->room->connectToRoom(
            server.url(), server.token(identity, identity, QStringLiteral("bench"))));
        auto track = test::waitFor(side->client->createAudioTrack(
            side->room->options().defaultAudioCapture));
        test::waitFor(side->room->publishTrack(track));
    }

    for (auto _ : state) {
        // Let media settle, then measure CPU over a steady stretch.
        runFor(3000);
        const double cpuBefore = processCpuSeconds();
        const auto wallBefore = SteadyClock::now();
        runFor(8000);
        const double cpu = processCpuSeconds() - cpuBefore;
        const double wall =
            std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
        state.counters["cpu_percent_per_client"] = 100.0 * cpu / wall / 2.0;

        // Each click to its first onset after it.
        std::vector<SteadyClock::time_point> sent, heard;
        {
            std::lock_guard lock(clicks->mutex);
            sent = clicks->clicks;
        }
        {
            std::lock_guard lock(onsets->mutex);
            heard = onsets->onsets;
        }
        double total = 0;
        int matched = 0;
        for (const auto &click : sent) {
            for (const auto &onset : heard) {
                if (onset < click)
                    continue;
                const double ms = std::chrono::duration<double, std::milli>(onset - click).count();
                if (ms < 450) {
                    total += ms;
                    ++matched;
                }
                break;
            }
        }
        state.counters["clicks_heard"] = matched;
        state.counters["latency_ms"] = matched ? total / matched : -1;
    }
    for (Side *side : {&a, &b})
        side->room.reset();
    test::drain();
}
BENCHMARK(mediaOnLoopback)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
