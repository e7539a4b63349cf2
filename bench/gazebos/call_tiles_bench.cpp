// The call screen's tiles, frame by frame:
//  - BM_CallTilesFrameSoftware: whole frames of a 1280 × 720 window showing the connected call
//    screen with 25 people in the media room, five of them starting or stopping to speak every
//    frame while the grid scrolls 4 px a frame (down to its end and back), drawn on the GUI
//    thread by the software scene graph (basic render loop, offscreen). The time is the GUI
//    thread's CPU time per frame (the room's change, the model's row changes, polish, sync and
//    drawing); "median_ms" and "p95_ms" are the per-frame figures. The target is under 8 ms.

#include "event_loop.h"
#include "fake_clock.h"
#include "fake_media_client.h"
#include "fake_media_room.h"
#include "fake_overlays.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/livekit_audio_device_backend.h"
#include "features/gazebos/call/method_channel_screen_share_backend.h"
#include "features/gazebos/call/permission_service.h"
#include "features/gazebos/call/platform_gazebo_call_foreground_service.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"
#include "loopback_messenger.h"
#include "ui/kit/qml_types/app_theme.h"
#include "../support/frame_bench.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace quillora;
using namespace std::chrono_literals;

constexpr int kPeople = 25;

// Ids, names and order stay the same from frame to frame, and only speaking changes. It can be
// true for rows 0, 5, 10, 15 and 20: on even frames 0, 10 and 20 speak, on odd frames 5 and 15, so
// all five flip each time.
QList<GazeboCallParticipant> people(int frame)
{
    QList<GazeboCallParticipant> rows;
    for (int i = 0; i < kPeople; ++i) {
        // Five people (every fifth) change their speaking each frame.
        const bool speaking = i % 5 == 0 && (frame + i) % 2 == 0;
        // The `i % 7 == 3` flag is set for rows 3, 10, 17 and 24 on every frame, so it adds
        // variety without causing changes.
        rows.append(GazeboCallParticipant{i == 0 ? QStringLiteral("me") : QStringLiteral("u%1").arg(i),
                                          QStringLiteral("Участник %1").arg(i + 1), speaking,
                                          i == 0, i % 7 == 3, true});
    }
    return rows;
}

void BM_CallTilesFrameSoftware(benchmark::State &state)
{
    FakeClock clock;
    test::FakeMediaRoomFactory rooms;
    rooms.prepare = [](test::FakeMediaRoom &room, int) { room.setParticipants(people(0)); };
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
    gazebo.screenSharingEnabled = true;
    GazeboCallController call(
        devices,
        [&clock, gazebo](QString) -> QCoro::Task<GazeboTicket> {
            co_return GazeboTicket{QStringLiteral("wss://media.example"), QStringLiteral("t"),
                                   clock.now() + 1h, gazebo};
        },
        foreground, [](QString) -> QCoro::Task<> { co_return; }, [](const QString &) {},
        []() -> QCoro::Task<bool> { co_return true; }, rooms, screenShare, clock);
    test::waitFor(call.join(gazebo, false));
    // Lets work queued during the join run before the phase is checked.
    drainEventLoop();
    test::FakeMediaRoom *room = rooms.last();
    if (call.phase() != GazeboCallPhase::connected || !room) {
        state.SkipWithError("the call did not connect");
        return;
    }
    // The rows were put in the room by `prepare`, which announces nothing. Announcing and draining
    // here lets the controller take them in before the screen model is made.
    room->emitChanged();
    drainEventLoop();
    test::FakeOverlays overlays;
    LoopbackMessenger pipMessenger;
    // Held by pointer so that it can be destroyed by hand before the call is disposed. It is
    // declared before the engine and the view, so on the early returns below the view still goes
    // first.
    auto screen = std::make_unique<GazeboCallScreenModel>(call, overlays, pipMessenger, nullptr,
                                                          clock, GazeboCallScreenModel::Options{});

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/presentation/call/GazeboCallScreen.qml")));
    if (!bench::loaded(component, state))
        return;
    // Creation is split in two so that `screen` is set before `completeCreate` finishes the
    // bindings and runs the completion handlers. Created in one step, the view would first be
    // evaluated without its model.
    std::unique_ptr<QObject> created(component.beginCreate(engine.rootContext()));
    auto *view = qobject_cast<QQuickItem *>(created.get());
    if (!view) {
        bench::skipWith(state, component.errorString());
        return;
    }
    view->setProperty("screen", QVariant::fromValue<QObject *>(screen.get()));
    component.completeCreate();

    bench::FrameWindow window(*view, QSize(1280, 720), QSizeF(1280, 720));
    // Drawn before the search so that the view has been laid out in the window once. Together with
    // the second frame below, it also keeps first-time layout and drawing out of the measured
    // frames.
    window.nextFrame();
    QQuickItem *grid = window.find(QStringLiteral("gazebo-participant-grid"));
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    window.nextFrame();

    std::vector<double> frames;
    double step = 4;
    int frame = 0;
    for (auto _ : state) {
        // Read before the room changes, so the figure includes the controller's and model's work
        // as well as the drawing.
        const double before = bench::threadCpuMs();
        // Frame 0 is already on screen, so counting starts at 1 and the first measured frame
        // changes the speakers too.
        ++frame;
        room->setParticipants(people(frame));
        room->emitChanged();
        // A Flickable rests at minus its top margin, not at 0: with a margin of 16 the top is -16.
        const double top = -grid->property("topMargin").toDouble();
        // The margins cancel down to content height plus bottom margin minus height. With content
        // of 1,500, margins of 16 and a height of 600, the end is 1,500 + 16 + 16 - 600 - 16 =
        // 916. If the content fits, the formula falls below the top, and `max` keeps the range
        // from inverting, which `std::clamp` requires.
        const double end = std::max(top, grid->property("contentHeight").toDouble() +
                                             grid->property("topMargin").toDouble() +
                                             grid->property("bottomMargin").toDouble() -
                                             grid->height() + top);
        double y = grid->property("contentY").toDouble() + step;
        // Turns round at either edge. With an end of 916, a step from 914 to 918 is pulled back to
        // 916 and the next frame goes to 912. When the content fits, both edges are equal and the
        // grid stays put while the step only changes sign.
        if (y >= end || y <= top) {
            step = -step;
            y = std::clamp(y, top, end);
        }
        grid->setProperty("contentY", y);
        window.nextFrame();
        frames.push_back(bench::threadCpuMs() - before);
    }
    bench::reportFrames(state, frames);
    // Read before the teardown, because `grid` belongs to the view and dangles once that is
    // deleted.
    state.counters["tiles"] = double(grid->property("count").toInt());
    // The order matters: the view leaves the window and is deleted, then the model its bindings
    // read, and only then is the call that the model refers to disposed.
    view->setParentItem(nullptr);
    created.reset();
    screen.reset();
    call.dispose();
    clock.advance(10s);
    drainEventLoop();
}
// The library picks the number of frames needed to fill about three seconds, which gives the
// percentiles enough samples. It may call the function several times while finding that number,
// repeating the whole setup, so nothing may carry over between calls.
BENCHMARK(BM_CallTilesFrameSoftware)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    return quillora::bench::runFrameBenchmarks(argc, argv, quillora::bench::FrameGraphics::software);
}
