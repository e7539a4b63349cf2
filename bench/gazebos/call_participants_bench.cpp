// The call pane's participant rows: the call controller computes them on every read, merging
// 500 presence rows with 500 live rows of the room (half of the people in both).

#include "event_loop.h"
#include "fake_clock.h"
#include "fake_media_client.h"
#include "fake_media_room.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/livekit_audio_device_backend.h"
#include "features/gazebos/call/method_channel_screen_share_backend.h"
#include "features/gazebos/call/permission_service.h"
#include "features/gazebos/call/platform_gazebo_call_foreground_service.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "loopback_messenger.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;
using namespace std::chrono_literals;

constexpr int kRows = 500;

// The id and name depend on the index alone, so a presence row and a live row made from the same
// index describe the same person and can be merged. `connected` is what sets the two apart.
GazeboCallParticipant person(int index, bool connected)
{
    return GazeboCallParticipant{QStringLiteral("user-%1").arg(index),
                                 QStringLiteral("Участник %1").arg(index), false, index == 0,
                                 false, connected};
}

void participantsOfAConnectedCall(benchmark::State &state)
{
    FakeClock clock;
    test::FakeMediaRoomFactory rooms;
    // Has to be set before the join below, which is when the controller uses the room factory.
    rooms.prepare = [](test::FakeMediaRoom &room, int) {
        QList<GazeboCallParticipant> live;
        // Runs from 250 to 749, while the presence rows run from 0 to 499, so users 250 to 499 are
        // in both lists.
        for (int i = kRows / 2; i < kRows + kRows / 2; ++i)
            live.append(person(i, true));
        room.setParticipants(live);
    };
    LoopbackMessenger messenger;
    PlatformGazeboCallForegroundService foreground(messenger);
    test::FakeMediaHardware hardware;
    DesktopPermissionService permissions;
    LiveKitAudioDeviceBackend backend(hardware, permissions);
    AudioDeviceManager devices(backend, clock);
    MethodChannelScreenShareBackend screenShareBackend(messenger);
    ScreenShareManager screenShare(screenShareBackend);
    Gazebo gazebo;
    gazebo.id = QStringLiteral("g1");
    gazebo.title = QStringLiteral("Планёрка");
    // All the objects passed by name are declared earlier in this function, so they are destroyed
    // after the controller.
    GazeboCallController call(
        devices,
        [&clock, gazebo](QString) -> QCoro::Task<GazeboTicket> {
            // The ticket expires an hour ahead on the fake clock, which this benchmark moves only
            // during cleanup, so it stays valid throughout the timed loop.
            co_return GazeboTicket{QStringLiteral("wss://media.example"), QStringLiteral("t"),
                                   clock.now() + 1h, gazebo};
        },
        foreground, [](QString) -> QCoro::Task<> { co_return; }, [](const QString &) {},
        []() -> QCoro::Task<bool> { co_return true; }, rooms, screenShare, clock);
    test::waitFor(call.join(gazebo, false));
    QList<GazeboCallParticipant> presence;
    for (int i = 0; i < kRows; ++i)
        presence.append(person(i, false));
    // Sent after the join has finished and under the id of the joined gazebo, so that both sources
    // are in place before the first read.
    call.updatePresenceParticipants(gazebo.id, presence);
    // 500 presence rows plus the 250 people found only in the room make 750. Plain joining of the
    // lists would give 1,000. After the error the timed loop runs no iterations, but the cleanup
    // below it still does.
    if (call.participants().size() != kRows + kRows / 2)
        state.SkipWithError("the rows did not merge");

    for (auto _ : state) {
        // The list is made and destroyed inside the loop, so the time covers both the merge and
        // the release of its rows.
        QList<GazeboCallParticipant> rows = call.participants();
        benchmark::DoNotOptimize(rows);
    }
    // The call is disposed first, then the clock is moved and the event loop drained, so work left
    // over from the call runs while the objects it refers to still exist.
    call.dispose();
    clock.advance(10s);
    drainEventLoop();
}
BENCHMARK(participantsOfAConnectedCall)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // `Initialize` has already removed the flags it knows, so anything left is a mistyped or
    // foreign argument and ends the program with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
