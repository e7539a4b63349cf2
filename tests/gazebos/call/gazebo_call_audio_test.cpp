// The audio side of a call: the microphone through its executor, the permission, a hung switch,
// the device list and switches, the route.

#include "call_controller_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The ids and labels are UTF-8 literals, hence fromUtf8; it keeps the case tables below readable.
GazeboAudioDevice device(const char *id, const char *label)
{
    return GazeboAudioDevice{QString::fromUtf8(id), QString::fromUtf8(label)};
}

} // namespace

// The clicks ask for on, off, on, off, on. The first occupies the room, the next three are
// overtaken before they can run, and the last one runs when the room is free. That makes two room
// changes, although the first and the last wish are the same.
TEST(GazeboCallAudio, FiveQuickMicrophoneClicksRunAtMostTwoRoomChanges)
{
    CallFixture f;
    f.joinConnected("g1", false);
    FakeMediaRoom *room = f.room();
    // Held after the join, and the join was made without a microphone, so the room's count of
    // switches starts at zero here.
    auto firstHeld = room->onSetMicrophoneEnabled.hold();
    std::vector<std::unique_ptr<Pending<>>> clicks;
    // The first click reaches the room and hangs there; four more follow quickly.
    clicks.push_back(std::make_unique<Pending<>>(f.call->setMicrophoneEnabled(true)));
    f.settle();
    // i runs from 1 to 4 and even values switch on: off, on, off, on. The last wish is therefore
    // on, which the final check relies on.
    for (int i = 1; i < 5; ++i)
        clicks.push_back(std::make_unique<Pending<>>(f.call->setMicrophoneEnabled(i % 2 == 0)));
    f.settle();
    EXPECT_TRUE(f.call->microphoneBusy());
    EXPECT_EQ(room->calls.count(QStringLiteral("setMicrophoneEnabled")), 1);
    firstHeld.complete();
    // The overtaken clicks must finish too; a caller waiting on one of them would otherwise hang.
    for (const auto &click : clicks)
        ASSERT_TRUE(click->waitDone());
    f.settle();
    EXPECT_EQ(room->calls.count(QStringLiteral("setMicrophoneEnabled")), 2);
    EXPECT_FALSE(f.call->microphoneBusy());
    EXPECT_TRUE(f.call->microphoneEnabled()); // the last click: on
    // The applied state reaches the foreground service.
    EXPECT_EQ(f.foreground.calls.argsOf(QStringLiteral("update")).last()["microphoneEnabled"], true);
}

TEST(GazeboCallAudio, ARefusedPermissionChangesNothingInTheRoom)
{
    CallFixture f;
    f.joinConnected("g1", false);
    // Used up by the first request. The second one falls back to the fixture's default, which
    // grants.
    f.onPermission.succeed(false);
    test::waitFor(f.call->setMicrophoneEnabled(true));
    EXPECT_TRUE(f.call->microphonePermissionDenied());
    EXPECT_FALSE(f.call->microphoneEnabled());
    EXPECT_FALSE(f.call->microphoneBusy());
    // The permission is asked before the room is touched, so a refusal leaves no switch to undo.
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setMicrophoneEnabled")), 0);
    // Granted the next time: applied, and the refusal is forgotten.
    test::waitFor(f.call->setMicrophoneEnabled(true));
    EXPECT_FALSE(f.call->microphonePermissionDenied());
    EXPECT_TRUE(f.call->microphoneEnabled());
}

// A switch without an answer leaves the real microphone state unknown, so the call is ended and
// does not go on with a guess.
TEST(GazeboCallAudio, AMicrophoneSwitchThatHangsEndsTheCall)
{
    CallFixture f;
    f.joinConnected("g1", false);
    f.hang(f.room()->onSetMicrophoneEnabled);
    Pending<> switching(f.call->setMicrophoneEnabled(true));
    // Lets the switch reach the room before the clock moves, so that its time limit is counted
    // from here.
    f.settle();
    // 4.9 s is still within the limit and 4.9 + 0.2 = 5.1 s is past it, which places the limit
    // between the two without fixing the exact tick.
    f.pass(4900ms);
    EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
    f.pass(200ms);
    // Ending the call takes further turns after the timeout, so the phase is waited for and not
    // read at once.
    ASSERT_TRUE(f.waitPhase(GazeboCallPhase::idle));
    EXPECT_EQ(f.call->terminalMessage(),
              QStringLiteral("Не удалось безопасно завершить операцию микрофона"));
    EXPECT_FALSE(f.call->microphoneBusy());
    // The caller's task ends as well, although the room never answered the switch.
    ASSERT_TRUE(switching.waitDone());
}

// A switch that fails, unlike one that hangs, leaves the call connected with the microphone off. A
// missing input device sets a flag and shows no error text; another failure shows the text and
// leaves the flag alone.
TEST(GazeboCallAudio, MicrophoneFailures)
{
    struct Case {
        const char *name;
        // An exception_ptr keeps the concrete type, which the controller tells apart, while one
        // table holds both kinds.
        std::exception_ptr failure;
        bool unavailable;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"no input device", std::make_exception_ptr(GazeboMicrophoneUnavailable()), true,
         std::nullopt},
        {"another failure",
         std::make_exception_ptr(GazeboMediaStateException(QStringLiteral("busy"))), false,
         QStringLiteral("Не удалось изменить состояние микрофона")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        // The room does not exist until the join creates it, and the join itself switches the
        // microphone on, so the failure has to be scripted here.
        f.rooms.prepare = [&c](FakeMediaRoom &room, int) {
            // Holding the answer and failing it at once hands the case's own exception to the
            // first switch.
            auto held = room.onSetMicrophoneEnabled.hold();
            held.completeError(c.failure);
        };
        f.joinConnected("g1", true);
        EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
        EXPECT_FALSE(f.call->microphoneEnabled());
        EXPECT_EQ(f.call->microphoneUnavailable(), c.unavailable);
        EXPECT_EQ(f.call->error(), c.error);
    }
}

// Devices are grouped by label, ignoring outer spaces and letter case, and one is kept per group.
// A real device beats an alias such as "default", and between real devices the selected one wins:
// " Гарнитура " (A) and "гарнитура" (B) with B selected leave just B.
TEST(GazeboCallAudio, UniqueDevicesAndTheResolvedSelection)
{
    struct Case {
        const char *name;
        QList<GazeboAudioDevice> devices;
        std::optional<QString> selected;
        QStringList uniqueIds;
        // Empty when no single row can be named. With nothing selected, a lone row is taken (X in
        // the first case), while two rows leave the selection open.
        std::optional<QString> resolved;
    };
    const Case cases[] = {
        {"a real device wins over the default alias",
         {device("default", "Микрофон"), device("X", "Микрофон")}, std::nullopt, {"X"}, "X"},
        {"the alias selected resolves to the real device",
         {device("default", "Микрофон"), device("X", "Микрофон")}, "default", {"X"}, "X"},
        {"the selected one of two real devices of one label",
         {device("A", " Гарнитура "), device("B", "гарнитура")}, "B", {"B"}, "B"},
        {"an alias never displaces a selected real device",
         {device("A", "Гарнитура"), device("Communications", "Гарнитура")}, "Communications",
         {"A"}, "A"},
        {"blank labels are keyed by id",
         {device("A", ""), device("B", " "), device("A", "")}, std::nullopt, {"A", "B"},
         std::nullopt},
        {"an unknown selection with several rows", {device("A", "a"), device("B", "b")}, "Z",
         {"A", "B"}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<GazeboAudioDevice> unique =
            GazeboCallController::uniqueAudioDevices(c.devices, c.selected);
        QStringList ids;
        for (const GazeboAudioDevice &kept : unique)
            ids.append(kept.id);
        EXPECT_EQ(ids, c.uniqueIds);
        // Takes the full list besides the reduced one, because a selected alias such as "default"
        // appears only in the full list.
        EXPECT_EQ(GazeboCallController::resolveSelectedAudioDeviceId(c.devices, unique, c.selected),
                  c.resolved);
    }
}

// One failing source is tolerated as long as the other has something to show. Only the last case,
// with nothing from either, gives an empty result and an error text.
TEST(GazeboCallAudio, TheDeviceListMergesTheManagerAndTheRoom)
{
    struct Case {
        const char *name;
        bool snapshotHasDevices;
        bool roomFails;
        bool shown;
    };
    const Case cases[] = {
        {"both answer", true, false, true},
        {"the room fails, the snapshot has devices", true, true, true},
        {"the room fails and the snapshot is empty", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        if (c.snapshotHasDevices) {
            f.audioBackend.devices = {
                MediaDeviceInfo{QStringLiteral("default"), QStringLiteral("Микрофон"),
                                MediaDeviceInfo::kAudioInput},
                MediaDeviceInfo{QStringLiteral("out1"), QStringLiteral("Динамики"),
                                MediaDeviceInfo::kAudioOutput},
            };
        }
        f.rooms.prepare = [&c](FakeMediaRoom &room, int) {
            // "mic1" has the same label as the manager's "default", so the merge keeps one input,
            // the real "mic1". When the room fails, "default" has no rival and stays.
            room.devices = GazeboAudioDevices{{device("mic1", "Микрофон")},
                                              {device("out1", "Динамики")},
                                              QStringLiteral("mic1"),
                                              std::nullopt};
            if (c.roomFails)
                room.onAudioDevices.fail(GazeboMediaStateException(QStringLiteral("no")));
        };
        f.joinConnected("g1", false);
        const std::optional<GazeboAudioDevices> listed = test::waitFor(f.call->audioDevices());
        if (!c.shown) {
            EXPECT_FALSE(listed);
            EXPECT_EQ(f.call->error(), QStringLiteral("Не удалось получить список аудиоустройств"));
            continue;
        }
        ASSERT_TRUE(listed);
        EXPECT_FALSE(f.call->error());
        // The merged list is also stored in the device manager, so other users of the manager see
        // what the call shows.
        EXPECT_EQ(*listed, f.devices.devices());
        ASSERT_EQ(listed->inputs.size(), 1);
        EXPECT_EQ(listed->inputs[0].id, c.roomFails ? QStringLiteral("default") : QStringLiteral("mic1"));
        EXPECT_EQ(listed->outputs.size(), 1);
        // The selection always names a row that was kept, also when that row is the alias.
        EXPECT_EQ(listed->selectedInputId, listed->inputs[0].id);
    }
}

TEST(GazeboCallAudio, AnInputSwitchAfterAnUnavailableMicrophoneSwitchesItOn)
{
    CallFixture f;
    f.audioBackend.devices = {MediaDeviceInfo{QStringLiteral("usb"), QStringLiteral("USB"),
                                              MediaDeviceInfo::kAudioInput}};
    // Fails the first switch only, the one made by the join. The switch that follows the change of
    // input gets the default answer and succeeds.
    f.rooms.prepare = [](FakeMediaRoom &room, int) {
        room.onSetMicrophoneEnabled.fail(GazeboMicrophoneUnavailable());
    };
    // Fills the manager with "usb" before the call begins; an input that is not in the list is
    // refused, as the "gone" device below shows.
    test::waitFor(f.devices.refresh());
    f.joinConnected("g1", true);
    ASSERT_TRUE(f.call->microphoneUnavailable());
    const bool switched =
        test::waitFor(f.call->setAudioInputDevice(device("usb", "USB")));
    EXPECT_TRUE(switched);
    f.settle();
    EXPECT_EQ(f.room()->calls.argsOf(QStringLiteral("setAudioInputDevice")).size(), 1);
    EXPECT_TRUE(f.call->microphoneEnabled());
    EXPECT_FALSE(f.call->microphoneUnavailable());
    // The choice is kept in the manager too, so it is not tied to this one room.
    EXPECT_EQ(f.devices.devices().selectedInputId, QStringLiteral("usb"));

    // A device that is gone: refused with the input's text.
    EXPECT_FALSE(test::waitFor(f.call->setAudioInputDevice(device("gone", "Нет"))));
    EXPECT_EQ(f.call->error(), QStringLiteral("Не удалось переключить микрофон"));
    // Without a call: false, nothing asked.
    test::waitFor(f.call->leave());
    EXPECT_FALSE(test::waitFor(f.call->setAudioOutputDevice(device("usb", "USB"))));
}

// Without a room the route is only remembered, and it is sent to the room once a call is
// connected.
TEST(GazeboCallAudio, TheRouteChosenWhileIdleIsRestoredAfterConnecting)
{
    CallFixture f;
    f.rooms.prepare = [](FakeMediaRoom &room, int) {
        // The room reports a route of its own, different from the wish. The speaker can then only
        // come from an explicit setAudioRoute, and the comparison below allows exactly one.
        room.setCurrentAudioRoute(GazeboAudioRoute::automatic);
    };
    test::waitFor(f.call->setAudioRoute(GazeboAudioRoute::speaker));
    EXPECT_EQ(f.call->audioRoute(), GazeboAudioRoute::speaker);
    f.joinConnected("g1", false);
    EXPECT_EQ(f.room()->calls.argsOf(QStringLiteral("setAudioRoute")),
              QList<Json>{Json({{"route", "speaker"}})});
    EXPECT_EQ(f.call->audioRoute(), GazeboAudioRoute::speaker);
    // A failing route change shows its text and keeps the route.
    f.room()->onSetAudioRoute.fail(GazeboMediaStateException(QStringLiteral("no")));
    test::waitFor(f.call->setAudioRoute(GazeboAudioRoute::phone));
    // The route is taken over only after the room has accepted it, so a refused "phone" leaves
    // "speaker" in place.
    EXPECT_EQ(f.call->audioRoute(), GazeboAudioRoute::speaker);
    EXPECT_EQ(f.call->error(), QStringLiteral("Не удалось переключить источник звука"));
}
