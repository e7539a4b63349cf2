// A leave, a switch or dispose at each wait of a join and of a screen-share attempt: nothing of
// the old attempt touches the new state, and every room made is torn down.

#include "call_controller_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Holds one wait of the join; the returned step lets it go on.
using Hold = std::function<std::function<void()>(CallFixture &)>;

// The hold must be placed before the join starts, because it scripts the answer that the join is
// going to wait for.
struct Wait {
    const char *name;
    Hold hold;
};

// The first three waits are scripted on the fixture or its foreground service and can be held
// directly. The last two belong to a room that does not exist until the join makes it, so they are
// held from the hook that prepares new rooms.
const Wait kJoinWaits[] = {
    {"the ticket",
     [](CallFixture &f) {
         auto held = f.onTicket.hold();
         // The ticket is made only when the step runs, from a fixture captured by reference, so
         // the step must be called while that fixture is alive.
         return std::function<void()>([held, &f]() mutable {
             held.complete(f.ticketFor(QStringLiteral("g1")));
         });
     }},
    {"the permission",
     [](CallFixture &f) {
         auto held = f.onPermission.hold();
         return std::function<void()>([held]() mutable { held.complete(true); });
     }},
    {"the foreground prepare",
     [](CallFixture &f) {
         auto held = f.foreground.onPrepare.hold();
         return std::function<void()>([held]() mutable { held.complete(true); });
     }},
    {"the connect",
     [](CallFixture &f) {
         // The completer comes into being only when the room is prepared, after this function has
         // returned. The shared optional carries it from the hook to the returned step, which must
         // not run before the first room has been made, since it reads the optional without a
         // check.
         auto held = std::make_shared<std::optional<Completer<>>>();
         f.rooms.prepare = [held](FakeMediaRoom &room, int index) {
             // Only the first room is held. After a switch the room of g2 has a later index and
             // connects without hindrance.
             if (index == 0)
                 *held = room.onConnect.hold();
         };
         return std::function<void()>([held] { (*held)->complete(); });
     }},
    {"the microphone switch-on",
     [](CallFixture &f) {
         auto held = std::make_shared<std::optional<Completer<>>>();
         f.rooms.prepare = [held](FakeMediaRoom &room, int index) {
             // The same restriction to the first room: the microphone of the room for g2 must not
             // wait for a step meant for the old join.
             if (index == 0)
                 *held = room.onSetMicrophoneEnabled.hold();
         };
         return std::function<void()>([held] { (*held)->complete(); });
     }},
};

enum class Interrupt { leave, switchAway, dispose };

const char *nameOf(Interrupt interrupt)
{
    switch (interrupt) {
    case Interrupt::leave:
        return "leave";
    case Interrupt::switchAway:
        return "switch to another gazebo";
    case Interrupt::dispose:
        return "dispose";
    }
    // Reached only by a value outside the enumerators; it keeps every path returning a string.
    return "";
}

} // namespace

TEST(GazeboCallStale, AnInterruptionAtEachWaitOfTheJoin)
{
    for (const Wait &wait : kJoinWaits) {
        for (const Interrupt interrupt :
             {Interrupt::leave, Interrupt::switchAway, Interrupt::dispose}) {
            SCOPED_TRACE(std::string(wait.name) + " / " + nameOf(interrupt));
            CallFixture f;
            const std::function<void()> release = wait.hold(f);
            // Joined with true, unlike most tests here, because the waits for the permission and
            // the microphone switch-on have to be reached too.
            Pending<> joining(f.call->join(f.gazebo("g1"), true));
            f.settle();
            // Confirms that the hold took effect. A join that had already finished would leave
            // nothing to interrupt, and the case would pass without testing it.
            ASSERT_FALSE(joining.isDone());
            // Rooms with an index below this count belong to the old join. It is 0 when the join
            // is stopped before it has made one.
            const int roomsBefore = f.rooms.createdCount();

            // Stays empty for dispose, which returns nothing that could be waited for.
            std::optional<Pending<>> interrupting;
            int changesAtDispose = 0;
            switch (interrupt) {
            case Interrupt::leave:
                interrupting.emplace(f.call->leave());
                break;
            case Interrupt::switchAway:
                interrupting.emplace(f.call->switchTo(f.gazebo("g2")));
                break;
            case Interrupt::dispose:
                f.call->dispose();
                // Read once dispose has returned, so any notification after that point fails the
                // comparison at the end.
                changesAtDispose = f.changes;
                break;
            }
            f.settle();
            // The old wait is answered only after the interruption has settled, so its result
            // reaches a controller that has already moved on.
            release();
            f.pass(8s);
            ASSERT_TRUE(joining.waitDone());
            if (interrupting)
                ASSERT_TRUE(interrupting->waitDone());

            // Every room of the old join is torn down.
            for (int i = 0; i < std::max(roomsBefore, 1) && i < f.rooms.createdCount(); ++i) {
                if (f.room(i) && (interrupt != Interrupt::switchAway || i < roomsBefore))
                    EXPECT_TRUE(f.room(i)->isDisposed()) << "room " << i;
            }
            switch (interrupt) {
            case Interrupt::leave:
                EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
                EXPECT_FALSE(f.call->gazebo());
                EXPECT_FALSE(f.call->error());
                EXPECT_FALSE(f.call->terminalMessage());
                EXPECT_FALSE(f.call->microphoneEnabled());
                break;
            case Interrupt::switchAway:
                EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
                ASSERT_TRUE(f.call->gazebo());
                EXPECT_EQ(f.call->gazebo()->id, QStringLiteral("g2"));
                EXPECT_FALSE(f.call->error());
                ASSERT_TRUE(f.room());
                EXPECT_FALSE(f.room()->isDisposed());
                EXPECT_TRUE(f.room()->isConnected());
                // The phase and the gazebo alone would not show which ticket was used; the address
                // the current room connected to does.
                EXPECT_EQ(f.room()->calls.argsOf(QStringLiteral("connect")).first()["url"],
                          "wss://media.example/g2");
                break;
            case Interrupt::dispose:
                EXPECT_EQ(f.changes, changesAtDispose);
                EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
                break;
            }
        }
    }
}

TEST(GazeboCallStale, AnInterruptionAtEachWaitOfAScreenShareStart)
{
    enum class Step { admission, prepare, theSwitch };
    enum class Cut { leave, stop, dispose };
    for (const Step step : {Step::admission, Step::prepare, Step::theSwitch}) {
        for (const Cut cut : {Cut::leave, Cut::stop, Cut::dispose}) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << " cut " << int(cut));
            CallFixture f;
            f.joinConnected("g1", false);
            // Kept from before the cut, because the checks at the end look at this very room after
            // it has been torn down.
            FakeMediaRoom *room = f.room();
            // Only the completer of the chosen step is filled. The other steps keep the fixture's
            // usual answers, so the start runs up to the chosen step and stops there.
            std::optional<Completer<bool>> admission;
            std::optional<Completer<bool>> prepare;
            std::optional<Completer<>> theSwitch;
            if (step == Step::admission)
                admission = room->onRequestScreenShareAdmission.hold();
            if (step == Step::prepare)
                prepare = f.foreground.onPrepareScreenCapture.hold();
            if (step == Step::theSwitch)
                theSwitch = room->onSetScreenShareEnabled.hold();
            Pending<bool> starting(f.call->setScreenShareEnabled(true));
            f.settle();
            ASSERT_FALSE(starting.isDone());

            std::optional<Pending<>> leaving;
            // A stop answers with a bool and a leave with nothing, hence two holders; for dispose
            // both stay empty.
            std::optional<Pending<bool>> stopping;
            int changesAtDispose = 0;
            if (cut == Cut::leave)
                leaving.emplace(f.call->leave());
            if (cut == Cut::stop)
                stopping.emplace(f.call->setScreenShareEnabled(false));
            if (cut == Cut::dispose) {
                f.call->dispose();
                changesAtDispose = f.changes;
            }
            f.settle();
            // Whichever step was held now succeeds, after the cut. This is the answer that must
            // not bring the share back to life.
            if (admission)
                admission->complete(true);
            if (prepare)
                prepare->complete(true);
            if (theSwitch)
                theSwitch->complete();
            // Longer than the 15 s after which a switch or a missing publication is given up, so
            // those limits have run out as well before the checks.
            f.pass(20s);
            ASSERT_TRUE(starting.waitDone());
            EXPECT_EQ(starting.value(), false);
            // Nothing shares any more, in the room or in the controller.
            EXPECT_FALSE(room->localScreenSharing());
            EXPECT_FALSE(f.call->screenSharing());
            // The start answers false, but an interruption by the person is not a failure and
            // leaves no text.
            EXPECT_FALSE(f.call->error());
            // A stop ends only the share and the call goes on; a leave or a dispose takes the room
            // with it.
            if (cut == Cut::stop) {
                EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
                EXPECT_FALSE(f.call->screenShareBusy());
            } else {
                EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
                EXPECT_TRUE(room->isDisposed());
            }
            if (cut == Cut::dispose)
                EXPECT_EQ(f.changes, changesAtDispose);
            // A capture the platform prepared for a start that went stale is released.
            if (step == Step::prepare)
                EXPECT_GE(f.foreground.calls.count(QStringLiteral("stopScreenCapture")), 1);
        }
    }
}
