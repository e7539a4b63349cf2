// The device lists people choose from: one row per label, the real device over the system's
// alias, the selection resolved to a real device, discoveries bounded in time, device changes
// winning over a running refresh, and switches refused for vanished devices.

#include "fake_clock.h"
#include "fake_media_client.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/audio_discovery_attempt.h"
#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/call/livekit_audio_device_backend.h"
#include "pending.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

using Devices = QList<MediaDeviceInfo>;
using Rows = QList<GazeboAudioDevice>;

// Turns the completer's future into a task that test::waitFor can run. The future is taken by
// value so that the coroutine frame owns it across the suspension.
QCoro::Task<Devices> outcomeOf(Completer<Devices>::Future future)
{
    co_return co_await future;
}

// The expected value lists inputs, outputs, the selected input id and the selected output id, in
// that order.
struct MappingCase {
    const char *name;
    Devices raw;
    std::optional<QString> selectedInput;
    std::optional<QString> selectedOutput;
    GazeboAudioDevices expected;
};

TEST(AudioDeviceManagerTest, MapsAndSelects)
{
    // Without a usable selection, an alias decides first: "communications" is named Headset, so hs
    // is chosen out of two outputs and takes the alias's first place. Failing an alias, a sole row
    // is selected by itself, while two rows leave the selection empty. Rows are counted after
    // merging, so two inputs both called "USB Mic" are one row and "a" is selected.
    const MappingCase cases[] = {
        {"a default output and the real one with its label in another case and blanks",
         {audioOutput("default", "Динамики"), audioOutput("spk-1", " ДИНАМИКИ\u00A0")},
         std::nullopt,
         QStringLiteral("default"),
         {{}, {{"spk-1", "ДИНАМИКИ"}}, std::nullopt, QStringLiteral("spk-1")}},
        {"the real device keeps the alias's place",
         {audioOutput("communications", "Headset"), audioOutput("spk", "Speakers"),
          audioOutput("hs", "headset")},
         std::nullopt,
         std::nullopt,
         {{}, {{"hs", "headset"}, {"spk", "Speakers"}}, std::nullopt, QStringLiteral("hs")}},
        {"two real inputs with one label: the first",
         {audioInput("a", "USB Mic"), audioInput("b", "USB Mic")},
         std::nullopt,
         std::nullopt,
         {{{"a", "USB Mic"}}, {}, QStringLiteral("a"), std::nullopt}},
        {"two real inputs with one label: the second when selected",
         {audioInput("a", "USB Mic"), audioInput("b", "USB Mic")},
         QStringLiteral("b"),
         std::nullopt,
         {{{"b", "USB Mic"}}, {}, QStringLiteral("b"), std::nullopt}},
        {"blank labels and ids are never listed",
         {audioInput("x", " \t"), audioInput("\u2003", "Mic"), audioInput("", "Mic 2"),
          audioInput("m", "Mic 3"), MediaDeviceInfo{"cam", "Camera", "videoinput"}},
         std::nullopt,
         std::nullopt,
         {{{"m", "Mic 3"}}, {}, QStringLiteral("m"), std::nullopt}},
        {"two inputs and no selection: none selected",
         {audioInput("a", "Mic A"), audioInput("b", "Mic B")},
         std::nullopt,
         std::nullopt,
         {{{"a", "Mic A"}, {"b", "Mic B"}}, {}, std::nullopt, std::nullopt}},
        {"no selection resolves through the alias to the real device of its name",
         {audioInput("default", "Mic B"), audioInput("a", "Mic A"), audioInput("b", "mic b")},
         std::nullopt,
         std::nullopt,
         {{{"b", "mic b"}, {"a", "Mic A"}}, {}, QStringLiteral("b"), std::nullopt}},
        {"a selection that is no longer listed falls back to the alias",
         {audioInput("default", "Mic A"), audioInput("a", "Mic A"), audioInput("b", "Mic B")},
         QStringLiteral("gone"),
         std::nullopt,
         {{{"a", "Mic A"}, {"b", "Mic B"}}, {}, QStringLiteral("a"), std::nullopt}},
        {"nothing listed: nothing selected",
         {},
         QStringLiteral("a"),
         QStringLiteral("b"),
         {}},
    };
    for (const MappingCase &c : cases) {
        // Names the failing case in the output, as the cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioDeviceManager::mapDevices(c.raw, c.selectedInput, c.selectedOutput),
                  c.expected);
    }
}

// The members depend on one another in declaration order: the backend refers to the hardware and
// permissions, the manager to the backend and clock. Reordering them would construct or destroy
// something while it is still referred to.
class AudioDeviceManagerFixture : public ::testing::Test {
protected:
    FakeClock clock;
    FakeMediaHardware hardware;
    FakePermissionService permissions;
    LiveKitAudioDeviceBackend backend{hardware, permissions};
    AudioDeviceManager manager{backend, clock};
    int notices = 0;

    AudioDeviceManagerFixture()
    {
        // Counts `changed` signals, so tests can check both that a notice came and that none did.
        QObject::connect(&manager, &AudioDeviceManager::changed, [this] { ++notices; });
        // With one device of each kind, both are selected without any alias or explicit choice.
        hardware.devices = {audioInput("mic-1", "Mic"), audioOutput("spk-1", "Speakers")};
    }
};

TEST_F(AudioDeviceManagerFixture, StartSubscribesOnceAndLoads)
{
    test::waitFor(manager.start());
    // The repeated start must neither enumerate again nor fail, which the count of one below
    // confirms.
    test::waitFor(manager.start());
    EXPECT_EQ(hardware.onEnumerate.count(), 1);
    EXPECT_FALSE(manager.loading());
    EXPECT_EQ(manager.devices().inputs, (Rows{{"mic-1", "Mic"}}));
    EXPECT_EQ(manager.devices().selectedOutputId, QStringLiteral("spk-1"));

    // Loading sends notices of its own, so only the difference from here is compared.
    const int before = notices;
    hardware.changeDevices({audioInput("mic-2", "Headset")});
    // A single device change gives exactly one notice, which a doubled subscription could upset.
    // The list comes with the change itself, without a refresh.
    EXPECT_EQ(notices, before + 1);
    EXPECT_EQ(manager.devices().inputs, (Rows{{"mic-2", "Headset"}}));
}

TEST_F(AudioDeviceManagerFixture, TheBackendsSelectionWinsOverTheKeptOne)
{
    hardware.devices = {audioInput("a", "Mic A"), audioInput("b", "Mic B")};
    test::waitFor(manager.refresh());
    // Two inputs and no alias leave the choice open, which gives the next steps a clean start.
    EXPECT_EQ(manager.devices().selectedInputId, std::nullopt);
    // The hardware reports no selection yet, so "a" can only survive the refresh because the
    // manager kept it.
    manager.markSelected(QStringLiteral("a"), std::nullopt);
    test::waitFor(manager.refresh());
    EXPECT_EQ(manager.devices().selectedInputId, QStringLiteral("a"));
    // Now both exist, "a" kept by the manager and "b" reported by the hardware, and the reported
    // one has to win.
    hardware.selectedInput = QStringLiteral("b");
    test::waitFor(manager.refresh());
    EXPECT_EQ(manager.devices().selectedInputId, QStringLiteral("b"));
}

TEST_F(AudioDeviceManagerFixture, ADeviceChangeDuringARefreshWins)
{
    test::waitFor(manager.start());
    // The next enumeration stays unanswered until `held` is completed, which keeps the refresh in
    // flight.
    auto held = hardware.onEnumerate.hold();
    Pending<> refreshing(manager.refresh());
    // Lets the refresh run up to the point where it waits for the devices.
    test::drain();
    EXPECT_TRUE(manager.loading());

    hardware.changeDevices({audioInput("usb", "USB Mic")});
    // The change ends the loading state at once, although the enumeration has still not answered.
    EXPECT_FALSE(manager.loading());
    EXPECT_EQ(manager.devices().inputs, (Rows{{"usb", "USB Mic"}}));

    // The late answer is older than the change, so "Old Mic" must not replace the USB microphone.
    // The overtaken refresh still ends as a success.
    held.complete({audioInput("old", "Old Mic")});
    ASSERT_TRUE(refreshing.waitDone());
    EXPECT_TRUE(refreshing.succeeded());
    EXPECT_FALSE(manager.loading());
    EXPECT_EQ(manager.devices().inputs, (Rows{{"usb", "USB Mic"}}));
}

TEST_F(AudioDeviceManagerFixture, AnEnumerationThatNeverAnswersTimesOutAfterFiveSeconds)
{
    // A first, successful refresh fills the list, so that keeping it after the timeout can be told
    // from having nothing.
    test::waitFor(manager.refresh());
    const GazeboAudioDevices before = manager.devices();
    auto held = hardware.onEnumerate.hold();
    Pending<> refreshing(manager.refresh());
    // Stops one millisecond short of the limit; the next step of 1 ms reaches 5000 ms exactly, so
    // both sides of the boundary are tested.
    clock.advance(4999ms);
    EXPECT_FALSE(refreshing.isDone());
    EXPECT_TRUE(manager.loading());
    clock.advance(1ms);
    ASSERT_TRUE(refreshing.waitDone());
    // A timeout does not fail the task. It shows only in the error text, and the devices found
    // earlier stay listed.
    EXPECT_TRUE(refreshing.succeeded());
    EXPECT_FALSE(manager.loading());
    EXPECT_EQ(manager.errorText(), QStringLiteral("Audio discovery timed out"));
    EXPECT_EQ(manager.devices(), before);

    held.complete({audioInput("late", "Late Mic")}); // dropped
    test::drain();
    EXPECT_EQ(manager.devices(), before);
    // The timeout timer must not linger once the discovery is over.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(AudioDeviceManagerFixture, AFailedEnumerationIsKeptAsTheError)
{
    // The failure is used up by one call, so the second refresh below gets a normal answer and
    // must clear the error.
    hardware.onEnumerate.fail(std::runtime_error("no audio service"));
    test::waitFor(manager.refresh());
    EXPECT_EQ(manager.errorText(), QStringLiteral("no audio service"));
    EXPECT_FALSE(manager.loading());
    test::waitFor(manager.refresh());
    EXPECT_FALSE(manager.error());
}

TEST_F(AudioDeviceManagerFixture, DisposeDuringADiscoveryCancelsItAndNotifiesNothing)
{
    auto held = hardware.onEnumerate.hold();
    Pending<> refreshing(manager.refresh());
    test::drain();
    // Taken after the refresh has begun, so the notice for its start is not counted.
    const int before = notices;
    manager.dispose();
    // Disposal has to finish the waiting refresh, and as a success, or its caller would hang or
    // see an error.
    ASSERT_TRUE(refreshing.waitDone());
    EXPECT_TRUE(refreshing.succeeded());
    // Three late events follow: the held answer, a device change and a selection. None of them may
    // send a notice after disposal.
    held.complete({audioInput("late", "Late Mic")});
    hardware.changeDevices({audioInput("usb", "USB Mic")});
    manager.markSelected(QStringLiteral("usb"), std::nullopt);
    test::drain();
    EXPECT_EQ(notices, before);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// An attempt can end by an answer, by its time limit or by cancelling. This checks the two orders
// of answer and cancel directly, without a manager.
TEST(AudioDiscoveryAttemptTest, CompletesOnceWhicheverComesFirst)
{
    FakeClock clock;
    ScriptedCall<QList<MediaDeviceInfo>> enumerate;
    {
        SCOPED_TRACE("cancelled");
        auto held = enumerate.hold();
        AudioDiscoveryAttempt attempt(enumerate.next(), clock, 5s);
        attempt.cancel();
        // The answer comes after the cancel, so it must be dropped and the future must still
        // report the cancellation.
        held.complete({audioInput("a", "A")});
        EXPECT_THROW(test::waitFor(outcomeOf(attempt.future())), AudioDiscoveryCancelled);
    }
    {
        SCOPED_TRACE("answered");
        enumerate.succeed({audioInput("a", "A")});
        AudioDiscoveryAttempt attempt(enumerate.next(), clock, 5s);
        const auto devices = test::waitFor(outcomeOf(attempt.future()));
        EXPECT_EQ(devices.size(), 1);
        attempt.cancel(); // after completion: nothing changes
        // The clock is shared by both blocks, so zero shows that neither the cancelled nor the
        // answered attempt left its timer behind.
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

// `applied` tells whether the switch is expected to go through; `failure` is the message expected
// when it is not.
struct SelectCase {
    const char *name;
    Devices listed;
    bool applied;
    const char *failure;
};

TEST_F(AudioDeviceManagerFixture, SelectOutputRefusesAVanishedDevice)
{
    // The cases share one manager, so their order matters: the first must run while spk-1 is the
    // only output ever selected. An empty list is no proof that a device has vanished, so the last
    // case lets the switch through.
    const SelectCase cases[] = {
        {"vanished from a non-empty list", {audioOutput("spk-1", "Speakers")}, false,
         "Audio device is no longer available"},
        {"listed", {audioOutput("spk-1", "Speakers"), audioOutput("hs", "Headset")}, true, ""},
        {"nothing discovered yet", {}, true, ""},
    };
    for (const SelectCase &c : cases) {
        SCOPED_TRACE(c.name);
        hardware.devices = c.listed;
        test::waitFor(manager.refresh());
        int applies = 0;
        // Counts its calls, so a refusal can be seen to come before any attempt to switch the real
        // device.
        const AudioDeviceManager::ApplyDevice apply = [&applies](GazeboAudioDevice) -> QCoro::Task<> {
            ++applies;
            co_return;
        };
        Pending<> selecting(manager.selectOutput({"hs", "Headset"}, apply));
        ASSERT_TRUE(selecting.waitDone());
        EXPECT_EQ(applies, c.applied ? 1 : 0);
        if (c.applied) {
            EXPECT_TRUE(selecting.succeeded());
            // The choice is recorded once the apply has succeeded, even in the last case, where
            // the list is empty.
            EXPECT_EQ(manager.devices().selectedOutputId, QStringLiteral("hs"));
        } else {
            const auto failure = selecting.errorAs<GazeboMediaStateException>();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->message(), QString::fromUtf8(c.failure));
            // After a refusal the earlier selection stands.
            EXPECT_EQ(manager.devices().selectedOutputId, QStringLiteral("spk-1"));
        }
    }
}

TEST_F(AudioDeviceManagerFixture, AFailingApplyChangesNothing)
{
    test::waitFor(manager.refresh());
    const AudioDeviceManager::ApplyDevice apply = [](GazeboAudioDevice) -> QCoro::Task<> {
        throw std::runtime_error("switch failed");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself and not arrive through the returned task.
        co_return;
    };
    Pending<> selecting(manager.selectInput({"mic-1", "Mic"}, apply));
    ASSERT_TRUE(selecting.waitDone());
    // The error thrown by the apply reaches the caller with its own type.
    EXPECT_TRUE(selecting.errorAs<std::runtime_error>());
    // A session snapshot sets the list and the selection together, and must still take effect
    // after a failed switch.
    manager.installSessionSnapshot({{{"x", "X"}}, {}, QStringLiteral("x"), std::nullopt});
    EXPECT_EQ(manager.devices().selectedInputId, QStringLiteral("x"));
}

} // namespace
