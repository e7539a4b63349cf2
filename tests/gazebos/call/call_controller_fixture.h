/*
 * Builds a GazeboCallController whose surroundings a test can steer, so that a call can be joined,
 * disturbed and ended without a media server or real waiting. The controller reaches outwards
 * through callbacks and backends; each records the request first and then takes its answer from a
 * ScriptedCall, which falls back to a default success unless the test queued something else.
 * CallFixture owns these parts and joins them to one FakeClock, so timeouts move only when a test
 * moves them. Queue an answer before the step that asks for it, then let turns run before looking
 * at the result. The destructor needs the controller and its neighbours still alive to unwind a
 * call.
 */
#pragma once
// The call controller against scripted neighbours: FakeMediaRoom rooms, a scripted foreground
// call service, scripted ticket, leave and permission operations, a device backend with a
// fixed list, the real screen-share manager on an unserved loopback channel, and the fake clock.
//
// Every scripted answer arrives a turn later; `settle()` lets those turns run without moving the
// clock, `pass(d)` moves the clock in small steps so that work woken by one timer can schedule
// the next.

#include "core/util/errors.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_media_room.h"
#include "features/gazebos/call/audio_device_backend.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/call/method_channel_screen_share_backend.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "loopback_messenger.h"
#include "pending.h"
#include "scripted_call.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {

using namespace std::chrono_literals;

// The gazebo is active with screen sharing allowed, so a test has to change only the property it
// is about.
inline Gazebo makeGazebo(const QString &id, const QString &title = QStringLiteral("Чайная"),
                         bool screenSharing = true)
{
    Gazebo gazebo;
    gazebo.id = id;
    gazebo.title = title;
    gazebo.screenSharingEnabled = screenSharing;
    gazebo.status = GazeboStatus::active;
    return gazebo;
}

// Filled by position, so this depends on the field order of GazeboCallParticipant: `isLocal` goes
// fourth and `connected` last, with false in the third and fifth places.
inline GazeboCallParticipant row(const QString &identity, const QString &name,
                                 bool connected = false, bool isLocal = false)
{
    return GazeboCallParticipant{identity, name, false, isLocal, false, connected};
}

// Each override is a plain function that records its arguments and returns the script's task. The
// record therefore exists as soon as the controller has called, even while the answer is held or
// is going to fail.
class FakeForegroundService final : public GazeboCallForegroundService {
public:
    FakeForegroundService()
    {
        // The defaults let a test ignore this service entirely. They are fallbacks: an answer
        // queued with succeed(), fail() or hold() is used up first, and the next call gets the
        // default again.
        for (ScriptedCall<void> *call :
             {&onUpdate, &onStop, &onClearPreparedCall, &onStopScreenCapture})
            call->answerAlways([] {});
        onPrepare.answerAlways([] { return true; });
        // False is also what PlatformGazeboCallForegroundService answers on the desktop. It does
        // not stop a join: joinConnected() reaches the connected phase with this default in place.
        onStart.answerAlways([] { return false; });
        onPrepareScreenCapture.answerAlways([] { return true; });
    }

    ScriptedCall<bool> onPrepare{"prepare"};
    ScriptedCall<bool> onStart{"start"};
    ScriptedCall<void> onUpdate{"update"};
    ScriptedCall<void> onStop{"stop"};
    ScriptedCall<void> onClearPreparedCall{"clearPreparedCall"};
    ScriptedCall<bool> onPrepareScreenCapture{"prepareScreenCapture"};
    ScriptedCall<void> onStopScreenCapture{"stopScreenCapture"};
    CallLog calls;
    ActionHandler handler;

    QCoro::Task<bool> prepare(GazeboForegroundCall call) override
    {
        calls.record("prepare", describe(call));
        return onPrepare.next();
    }
    QCoro::Task<bool> start(GazeboForegroundCall call) override
    {
        calls.record("start", describe(call));
        return onStart.next();
    }
    QCoro::Task<> update(GazeboForegroundCall call) override
    {
        calls.record("update", describe(call));
        return onUpdate.next();
    }
    QCoro::Task<> stop(QString gazeboId, qint64 generation, QString nonce) override
    {
        calls.record("stop", Json{{"gazeboId", toStd(gazeboId)},
                                  {"generation", generation},
                                  {"sessionNonce", toStd(nonce)}});
        return onStop.next();
    }
    QCoro::Task<> clearPreparedCall() override
    {
        calls.record("clearPreparedCall", Json::object());
        return onClearPreparedCall.next();
    }
    QCoro::Task<bool> prepareScreenCapture() override
    {
        calls.record("prepareScreenCapture", Json::object());
        return onPrepareScreenCapture.next();
    }
    QCoro::Task<> stopScreenCapture() override
    {
        calls.record("stopScreenCapture", Json::object());
        return onStopScreenCapture.next();
    }
    // Kept so that a test can play the platform and invoke the controller's action handler itself.
    void setActionHandler(ActionHandler newHandler) override { handler = std::move(newHandler); }

    // Flattens the call to JSON, so that a test can check one key, as in
    // argsOf("update").last()["microphoneEnabled"], or compare a whole record.
    static Json describe(const GazeboForegroundCall &call)
    {
        return Json{{"gazeboId", toStd(call.gazeboId)},
                    {"generation", call.generation},
                    {"microphoneEnabled", call.microphoneEnabled},
                    {"sessionNonce", toStd(call.sessionNonce)},
                    {"state", toStd(toName(call.state))},
                    {"title", toStd(call.title)}};
    }
};

class FixedAudioBackend final : public AudioDeviceBackend {
public:
    QList<MediaDeviceInfo> devices;
    std::optional<QString> selectedInput;
    std::optional<QString> selectedOutput;

    // Off by default: a listing answers at once with `devices`. Held: listings wait for
    // `heldListing`; failing: they fail.
    bool holdListing = false;
    // Checked before `holdListing`, so with both set a listing fails and does not wait.
    bool failListing = false;
    // Shared by the listings that start while `holdListing` is set. They return the value this
    // completer is given, not the contents of `devices`.
    Completer<QList<MediaDeviceInfo>> heldListing;

    QCoro::Task<QList<MediaDeviceInfo>> enumerate() override
    {
        // Thrown inside a coroutine, so the caller meets the error when it awaits the task and not
        // at the call to enumerate().
        if (failListing)
            throw std::runtime_error("no audio devices");
        if (holdListing) {
            const QList<MediaDeviceInfo> late = co_await heldListing.future();
            co_return late;
        }
        const QList<MediaDeviceInfo> listed = devices;
        co_return listed;
    }
    std::optional<QString> selectedInputId() const override { return selectedInput; }
    std::optional<QString> selectedOutputId() const override { return selectedOutput; }
    // The controller asks for permission through the callback it is given, so a refusal is
    // scripted with CallFixture::onPermission and not here.
    QCoro::Task<MicrophonePermissionStatus> requestMicrophonePermission() override
    {
        co_return MicrophonePermissionStatus::granted;
    }
    QCoro::Task<> openMicrophoneSettings() override { co_return; }
};

// Declaration order matters: each member that takes a reference in its initialiser comes after the
// object it refers to. `call` comes after all its collaborators, so it is destroyed before them.
struct CallFixture {
    FakeClock clock;
    FakeMediaRoomFactory rooms;
    FakeForegroundService foreground;
    FixedAudioBackend audioBackend;
    AudioDeviceManager devices{audioBackend, clock};
    LoopbackMessenger messenger;
    MethodChannelScreenShareBackend screenShareBackend{messenger};
    ScreenShareManager screenShare{screenShareBackend};

    ScriptedCall<GazeboTicket> onTicket{"ticket"};
    ScriptedCall<void> onLeave{"leave"};
    ScriptedCall<bool> onPermission{"permission"};
    QStringList ticketsAskedFor;
    QStringList leavesSent;
    QStringList localLeft;
    QStringList lines;
    int changes = 0;
    // The gazebos handed out so far, by id, so that the join and the ticket for one id carry the
    // same gazebo.
    QHash<QString, Gazebo> known;
    std::unique_ptr<GazeboCallController> call;
    // Run once by the destructor; filled by hang().
    std::vector<std::function<void()>> releaseAtEnd;

    CallFixture()
    {
        // The default ticket is made for the id asked for most recently. last() needs a non-empty
        // list, which is why the ticket callback below appends the id before it calls next().
        onTicket.answerAlways([this] { return ticketFor(ticketsAskedFor.last()); });
        onLeave.answerAlways([] {});
        onPermission.answerAlways([] { return true; });
        // Created in the body, once the default answers are set. The callbacks capture `this`, so
        // the fixture has to stay at the address where it was built.
        call = std::make_unique<GazeboCallController>(
            devices,
            [this](QString gazeboId) {
                ticketsAskedFor.append(gazeboId);
                return onTicket.next();
            },
            foreground,
            [this](QString gazeboId) {
                leavesSent.append(gazeboId);
                return onLeave.next();
            },
            [this](const QString &gazeboId) { localLeft.append(gazeboId); },
            [this] { return onPermission.next(); }, rooms, screenShare, clock,
            [this](const QString &line) { lines.append(line); });
        // Connected after construction, so `changes` counts only what is emitted from here on.
        QObject::connect(call.get(), &GazeboCallController::changed, [this] { ++changes; });
    }
    ~CallFixture()
    {
        // Answers that a test held for good: a waiting frame owns its own completer, so it
        // would otherwise never end.
        for (const std::function<void()> &release : releaseAtEnd)
            release();
        // The released frames resume here with their error, while the controller is still whole.
        // Disposing first would make them resume into a controller that is already shut down.
        drainEventLoop();
        call->dispose();
        // Let a leave started at dispose finish its teardown.
        pass(10s);
    }

    // `screenSharing` counts only the first time an id is seen: after gazebo("g1"), a call of
    // gazebo("g1", false) still returns the one with sharing on. Ask for the gazebo without
    // sharing before joinConnected(), which uses the default.
    Gazebo gazebo(const QString &id, bool screenSharing = true)
    {
        if (!known.contains(id))
            known.insert(id, makeGazebo(id, QStringLiteral("Беседка ") + id, screenSharing));
        return known.value(id);
    }
    // The expiry is measured on the fake clock, so a ticket ages only through pass() or a direct
    // advance of `clock`. The default of ten minutes outlasts short passes such as the 10 s in the
    // destructor.
    GazeboTicket ticketFor(const QString &gazeboId, Duration validFor = 10min)
    {
        return GazeboTicket{QStringLiteral("wss://media.example/") + gazeboId,
                            QStringLiteral("token-") + gazeboId, clock.now() + validFor,
                            gazebo(gazeboId)};
    }

    // Holds the next answer of `scripted` for good (until the fixture ends).
    template<typename R>
    void hang(ScriptedCall<R> &scripted)
    {
        // The completer is copied into the release function, which keeps it reachable after hang()
        // returns. Ending with an error works for any R, since no value has to be made up, not
        // even for void.
        Completer<R> held = scripted.hold();
        releaseAtEnd.push_back([held]() mutable {
            held.completeError(std::runtime_error("the test ended"));
        });
    }

    FakeMediaRoom *room() const { return rooms.last(); }
    // An index without a room gives null, because value() falls back to an empty pointer. The
    // factory keeps the ownership.
    FakeMediaRoom *room(int index) const { return rooms.rooms().value(index).get(); }
    GazeboCallPhase phase() const { return call->phase(); }

    void settle() { drainEventLoop(); }
    // Moves the clock by `total` in steps of 50 ms, letting the event loop run after each.
    void pass(Duration total)
    {
        const Duration step = 50ms;
        // The last step is cut to what remains: pass(120ms) advances by 50, 50 and 20 ms. One
        // large advance would skip the turns in between, and a timer started by an earlier one
        // would be set too late. A total of zero does nothing, not even a turn of the event loop.
        for (Duration moved{0}; moved < total; moved += step) {
            clock.advance(std::min(step, total - moved));
            drainEventLoop();
        }
    }
    // False means the phase did not come within the limit, so callers wrap this in ASSERT_TRUE. It
    // does not advance the fake clock; anything waiting for a timeout needs pass() first.
    bool waitPhase(GazeboCallPhase wanted)
    {
        return runUntil([&] { return call->phase() == wanted; }, 3000);
    }

    // Joins `id` (microphone wish as given) and waits for the connection.
    void joinConnected(const QString &id, bool microphone = true)
    {
        Pending<> joining(call->join(gazebo(id), microphone));
        ASSERT_TRUE(joining.waitDone());
        ASSERT_EQ(call->phase(), GazeboCallPhase::connected);
        // Runs the turns still queued after the join, so the test starts from a quiet state and
        // its later call counts are not disturbed.
        settle();
    }
};

} // namespace quillora::test
