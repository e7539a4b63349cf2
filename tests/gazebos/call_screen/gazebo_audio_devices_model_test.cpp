/*
 * Checks the audio device dialog of a call against a fake room and device lists installed by hand.
 * The tests put a snapshot into the fixture's device store and read what the dialog derives from
 * it, or run a switch through the dialog and look at which setters the room recorded. Levels,
 * reconnects and failures are raised on the room side and reach the dialog through the call they
 * share. settle() lets queued work run, so checks on asynchronous results come after it.
 */
#include "call_screen_fixture.h"

#include "features/gazebos/presentation/call/gazebo_audio_devices_model.h"

namespace quillora::test {
namespace {

// The first device of each direction is the selected one, so "mic-2" and "out-2" are real switches
// while "mic-1" is a choice that changes nothing.
GazeboAudioDevices twoEach()
{
    GazeboAudioDevices devices;
    devices.inputs = {{QStringLiteral("mic-1"), QStringLiteral("Встроенный микрофон")},
                      {QStringLiteral("mic-2"), QStringLiteral("Гарнитура")}};
    devices.outputs = {{QStringLiteral("out-1"), QStringLiteral("Динамики")},
                       {QStringLiteral("out-2"), QStringLiteral("Наушники")}};
    devices.selectedInputId = QStringLiteral("mic-1");
    devices.selectedOutputId = QStringLiteral("out-1");
    return devices;
}

TEST(GazeboAudioDevicesModel, ContentChoice)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    // An empty snapshot replaces whatever the join left, so the dialog starts without a known
    // device.
    f.devices.installSessionSnapshot({});
    GazeboAudioDevicesModel dialog(*f.call);
    // Listing runs with nothing known: the spinner.
    if (f.devices.loading())
        EXPECT_EQ(dialog.content(), QStringLiteral("loading"));
    // The listing has to be over before the full snapshot goes in, and whether it was still
    // running above depends on timing, hence the condition there.
    f.settle();
    f.devices.installSessionSnapshot(twoEach());
    EXPECT_EQ(dialog.content(), QStringLiteral("devices"));
    EXPECT_EQ(dialog.inputs().size(), 2);
    EXPECT_TRUE(dialog.inputs().first().toMap().value("selected").toBool());
    EXPECT_TRUE(dialog.volumeEnabled());
    EXPECT_DOUBLE_EQ(dialog.volume(), 1.0);
    // The slider follows the current output list, so it is disabled under a dialog that is already
    // open.
    f.devices.installSessionSnapshot({});
    EXPECT_FALSE(dialog.volumeEnabled()) << "no output devices";
}

TEST(GazeboAudioDevicesModel, SelectGuardsAndErrorTexts)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    // The room and the snapshot get the same list, so both agree on the ids and on what is
    // selected.
    f.room()->devices = twoEach();
    f.settle();
    GazeboAudioDevicesModel dialog(*f.call);
    f.settle();
    f.devices.installSessionSnapshot(twoEach());
    ASSERT_TRUE(dialog.choosingAllowed());

    // The selected one: nothing.
    test::waitFor(dialog.runSelect(QStringLiteral("mic-1"), true));
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setAudioInputDevice")), 0);

    // A pending switch blocks the others.
    Completer<> held = f.room()->onSetAudioOutputDevice.hold();
    // The switch stays unfinished until held is completed, which gives the checks below a stable
    // moment in the middle of it.
    Pending<> switching(dialog.runSelect(QStringLiteral("out-2"), false));
    f.settle();
    // The key puts the direction before the id, so an input and an output with equal ids stay
    // apart.
    EXPECT_EQ(dialog.pendingKey(), QStringLiteral("out:out-2"));
    EXPECT_FALSE(dialog.choosingAllowed());
    // The guard spans both directions: a pending output switch makes this input switch return
    // without reaching the room.
    test::waitFor(dialog.runSelect(QStringLiteral("mic-2"), true));
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setAudioInputDevice")), 0);
    held.completeError(std::runtime_error("gone"));
    ASSERT_TRUE(switching.waitDone());
    f.settle();
    EXPECT_FALSE(dialog.pending());
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Не удалось переключить устройство вывода"));

    // This second failure also proves that the first one released the guard. Otherwise the switch
    // would be ignored and the output text would remain.
    f.room()->onSetAudioInputDevice.fail(std::runtime_error("busy"));
    test::waitFor(dialog.runSelect(QStringLiteral("mic-2"), true));
    f.settle();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Не удалось переключить микрофон"));
}

TEST(GazeboAudioDevicesModel, LevelMeterFollowsTheMicrophone)
{
    CallScreenFixture f;
    // Joined with the microphone off, so the 0.1 emitted next must still read 0 %.
    f.joinConnected("g1", false);
    GazeboAudioDevicesModel dialog(*f.call);
    f.room()->emitAudioLevel(0.1);
    EXPECT_EQ(dialog.meterAccessibleName(), QStringLiteral("Уровень микрофона 0 %"));
    test::waitFor(f.call->setMicrophoneEnabled(true));
    // The same 0.1 now counts and is shown five times larger: 0.1 * 5 = 0.5, or 50 %.
    f.room()->emitAudioLevel(0.1);
    EXPECT_EQ(dialog.meterAccessibleName(), QStringLiteral("Уровень микрофона 50 %"));
    f.room()->emitAudioLevel(0.2);
    EXPECT_DOUBLE_EQ(dialog.meterLevel(), 1.0);
    EXPECT_EQ(dialog.meterAccessibleName(), QStringLiteral("Уровень микрофона 100 %"));

    // Reconnecting disables every row.
    f.room()->emitReconnecting();
    f.settle();
    EXPECT_FALSE(dialog.choosingAllowed());
}

// The slider is the call's sound: it starts where the call plays (1, not a half), reaches the
// room, holds for the next dialog and the next room, and changes nothing without an output.
TEST(GazeboAudioDevicesModel, VolumeSliderSetsTheCallsSound)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    GazeboAudioDevicesModel dialog(*f.call);
    f.settle();
    f.devices.installSessionSnapshot(twoEach());
    EXPECT_DOUBLE_EQ(dialog.volume(), 1.0);
    // Values outside 0 to 1 are clamped, 7.0 to 1.0 and -1.0 to 0.0. The last case leaves 0.4,
    // which the rest of the test relies on.
    const struct {
        double moved;
        double heard;
    } cases[] = {{0.3, 0.3}, {7.0, 1.0}, {-1.0, 0.0}, {0.4, 0.4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moved);
        dialog.setVolume(c.moved);
        EXPECT_DOUBLE_EQ(f.room()->outputVolume(), c.heard);
        EXPECT_DOUBLE_EQ(dialog.volume(), c.heard);
    }
    // A second dialog on the same call starts at 0.4, so the volume can't be a value of the first
    // dialog.
    GazeboAudioDevicesModel again(*f.call);
    EXPECT_DOUBLE_EQ(again.volume(), 0.4);

    f.devices.installSessionSnapshot({});
    again.setVolume(0.9);
    EXPECT_DOUBLE_EQ(f.room()->outputVolume(), 0.4) << "no output device";

    // After the leave and the new join f.room() is the room of g2, which nobody has set a volume
    // on directly.
    test::waitFor(f.call->leave());
    f.settle();
    f.joinConnected("g2");
    EXPECT_DOUBLE_EQ(f.room()->outputVolume(), 0.4) << "the next room plays as loud";
}

} // namespace
} // namespace quillora::test
