// Selection, the participant rows, the connected duration and dispose of the call controller.

#include "call_controller_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Reduces the rows to their identities, with "*" after a connected one, so that one list
// comparison covers order and live state. A connected u1 followed by an unconnected u2 gives
// {"u1*", "u2"}.
QStringList identities(const QList<GazeboCallParticipant> &rows)
{
    QStringList ids;
    for (const GazeboCallParticipant &row : rows)
        ids.append(row.identity + (row.connected ? QStringLiteral("*") : QString()));
    return ids;
}

} // namespace

TEST(GazeboCallSelection, SelectingTheGazeboOfTheRunningCallChangesNothing)
{
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected" : "joining");
        CallFixture f;
        // Without a ticket the join cannot go on, which keeps the call in its joining state. In
        // the other pass the join runs to its end.
        if (!connected)
            f.hang(f.onTicket);
        Pending<> joining(f.call->join(f.gazebo("g1"), false));
        f.settle();
        if (connected)
            ASSERT_TRUE(joining.waitDone());
        const GazeboCallPhase before = f.phase();
        // The generation is compared as well as the phase, because a selection that was made again
        // would show there even if the phase came out the same.
        const qint64 generation = f.call->selectionGeneration();
        Pending<> selecting(f.call->select(f.gazebo("g1"), {row("u1", "Аня")}));
        ASSERT_TRUE(selecting.waitDone());
        EXPECT_EQ(f.phase(), before);
        EXPECT_EQ(f.call->selectionGeneration(), generation);
        // The call was started by join, not by a selection. Selecting its own gazebo must not
        // create one, nor send a leave.
        EXPECT_FALSE(f.call->selectedGazebo());
        EXPECT_TRUE(f.leavesSent.isEmpty());
    }
}

TEST(GazeboCallSelection, TwoQuickSelectsDuringACallWaitForOneLeaveAndTheLaterWins)
{
    CallFixture f;
    f.joinConnected("g1");
    // Both selects have to wait until the running call has left; holding the leave lets the second
    // arrive before the first can take effect.
    auto leaveHeld = f.onLeave.hold();
    Pending<> first(f.call->select(f.gazebo("g2"), {row("a", "А")}));
    Pending<> second(f.call->select(f.gazebo("g3"), {row("b", "Б")}));
    f.settle();
    EXPECT_EQ(f.phase(), GazeboCallPhase::leaving);
    leaveHeld.complete();
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    // One entry for two selects: the second joins the leave already under way instead of sending
    // another.
    EXPECT_EQ(f.leavesSent, QStringList{QStringLiteral("g1")});
    EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
    ASSERT_TRUE(f.call->selectedGazebo());
    EXPECT_EQ(f.call->selectedGazebo()->id, QStringLiteral("g3"));
    // The rows must belong to the same select as the gazebo. A leftover "a" would mean that the
    // overtaken select for g2 still wrote its presence.
    EXPECT_EQ(identities(f.call->participants()), QStringList{QStringLiteral("b")});
    // The explicit leave of a switch sets no terminal message.
    EXPECT_FALSE(f.call->terminalMessage());
}

TEST(GazeboCallSelection, ClearSelectionOnlyWhileIdle)
{
    CallFixture f;
    test::waitFor(f.call->select(f.gazebo("g1"), {row("a", "А")}));
    Pending<> joining(f.call->joinSelected());
    ASSERT_TRUE(joining.waitDone());
    ASSERT_EQ(f.phase(), GazeboCallPhase::connected);
    test::waitFor(f.call->select(f.gazebo("g1"), {})); // the call's gazebo: nothing
    // Read after the select above, so the equality below speaks for clearSelection alone.
    const qint64 generation = f.call->selectionGeneration();
    f.call->clearSelection();
    EXPECT_EQ(f.call->selectionGeneration(), generation);
    EXPECT_EQ(f.phase(), GazeboCallPhase::connected);

    // The leave brings the controller back to idle, where the same clearSelection that was just
    // ignored takes effect, empties the rows and raises the generation.
    test::waitFor(f.call->leave());
    test::waitFor(f.call->select(f.gazebo("g2"), {row("a", "А")}));
    f.call->clearSelection();
    EXPECT_FALSE(f.call->selectedGazebo());
    EXPECT_TRUE(f.call->participants().isEmpty());
    EXPECT_GT(f.call->selectionGeneration(), generation);
}

TEST(GazeboCallSelection, ParticipantsMergePresenceAndRoomRows)
{
    struct Case {
        const char *name;
        QList<GazeboCallParticipant> presence;
        QList<GazeboCallParticipant> room;
        QStringList expected;
    };
    // In the first case u1 and u3 are found in the room and turn live at their presence positions,
    // u2 has no live row and stays as it is, and me and u4 follow in room order. In the last case
    // the first u1 takes the live row, the second keeps its presence row, and the room's repeated
    // u1 adds nothing.
    const Case cases[] = {
        {"presence order kept, live rows in place, room-only rows at the end",
         {row("u1", "Аня"), row("u2", "Борис"), row("u3", "Вера")},
         {row("me", "Вы", true, true), row("u3", "Вера", true), row("u4", "Гоша", true),
          row("u1", "Аня", true)},
         {"u1*", "u2", "u3*", "me*", "u4*"}},
        {"no presence rows: the room's rows", {}, {row("me", "Вы", true, true)}, {"me*"}},
        {"one identity twice: one live row, the second presence row as it is",
         {row("u1", "Аня"), row("u1", "Аня"), row("u2", "Борис")},
         {row("u1", "Аня", true), row("u3", "Вера", true), row("u1", "Аня", true)},
         {"u1*", "u1", "u2", "u3*"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        // The hook keeps a reference to the case, which is valid because the fixture is destroyed
        // at the end of the same pass of the loop.
        f.rooms.prepare = [&c](FakeMediaRoom &room, int) { room.setParticipants(c.room); };
        // The switch starts with no presence rows. They are supplied only after the connection,
        // and not at all in the case that expects the room's rows alone.
        Pending<> switching(f.call->switchTo(f.gazebo("g1"), {}));
        ASSERT_TRUE(switching.waitDone());
        ASSERT_EQ(f.phase(), GazeboCallPhase::connected);
        if (!c.presence.isEmpty())
            f.call->updatePresenceParticipants(QStringLiteral("g1"), c.presence);
        EXPECT_EQ(identities(f.call->participants()), c.expected);
    }
}

TEST(GazeboCallSelection, TheOwnRoomRowShowsTheWorkspaceNameOfThePerson)
{
    // The media server's token may name the person by account id; the workspace's name wins,
    // before the room connects, on a name change during the call and on later room changes.
    auto names = [](const QList<GazeboCallParticipant> &rows) {
        QStringList list;
        for (const GazeboCallParticipant &participant : rows)
            list.append(participant.displayName);
        return list;
    };
    CallFixture f;
    f.rooms.prepare = [](FakeMediaRoom &room, int) {
        // The last argument marks the person's own row. Only u1 carries it, so only u1 may be
        // renamed, and u2 keeps the name the room gives.
        room.setParticipants({row("u1", "u1", true, true), row("u2", "u2", true)});
    };
    // The name is set before the join so that it is in place when the room connects. The blanks
    // around it are dropped: the row shows "Анна Смирнова".
    f.call->setLocalDisplayName(QStringLiteral("  Анна Смирнова "));
    f.joinConnected("g1");
    EXPECT_EQ(names(f.call->participants()),
              (QStringList{QStringLiteral("Анна Смирнова"), QStringLiteral("u2")}));

    int notices = 0;
    QObject::connect(f.call.get(), &GazeboCallController::changed, [&notices] { ++notices; });
    // A changed name is announced once, without any change in the room; setting the same name
    // again announces nothing.
    f.call->setLocalDisplayName(QStringLiteral("Анна С."));
    EXPECT_EQ(notices, 1);
    f.call->setLocalDisplayName(QStringLiteral("Анна С."));
    EXPECT_EQ(notices, 1);
    FakeMediaRoom *made = f.room();
    // The own row now comes second and again carries the name from the room. The workspace name
    // has to be found by row, not by position, and put on anew at each room change.
    made->setParticipants({row("u3", "Вера", true), row("u1", "u1", true, true)});
    made->emitChanged();
    EXPECT_EQ(names(f.call->participants()),
              (QStringList{QStringLiteral("Вера"), QStringLiteral("Анна С.")}));

    // Without a name the room's own name stands.
    f.call->setLocalDisplayName(QString());
    made->emitChanged();
    EXPECT_EQ(names(f.call->participants()),
              (QStringList{QStringLiteral("Вера"), QStringLiteral("u1")}));
}

TEST(GazeboCallSelection, AnotherSelectedGazeboShowsItsPresenceRowsOnly)
{
    CallFixture f;
    f.rooms.prepare = [](FakeMediaRoom &room, int) {
        // x1 is in this room and also in the presence rows of g2 below, while me is only here. If
        // the old room's rows were merged in, x1 would get its star and me would appear.
        room.setParticipants({row("me", "Вы", true, true), row("x1", "Икс", true)});
    };
    f.joinConnected("g1");
    // Holding the leave stops the switch at the point where g2 is already selected but the room of
    // g1 still exists.
    auto leaveHeld = f.onLeave.hold();
    Pending<> switching(f.call->switchTo(f.gazebo("g2"), {row("x1", "Икс"), row("x2", "Игрек")}));
    f.settle();
    ASSERT_EQ(f.phase(), GazeboCallPhase::leaving);
    EXPECT_EQ(identities(f.call->participants()),
              (QStringList{QStringLiteral("x1"), QStringLiteral("x2")}));
    leaveHeld.complete();
    ASSERT_TRUE(switching.waitDone());
    EXPECT_EQ(f.call->gazebo()->id, QStringLiteral("g2"));
}

TEST(GazeboCallSelection, PresenceOfAnotherGazeboIsIgnored)
{
    CallFixture f;
    test::waitFor(f.call->select(f.gazebo("g1"), {row("a", "А")}));
    // The rows are for g2 while g1 is selected, so they are dropped. The update for g1 below
    // replaces the old rows instead of adding to them.
    f.call->updatePresenceParticipants(QStringLiteral("g2"), {row("z", "Я")});
    EXPECT_EQ(identities(f.call->participants()), QStringList{QStringLiteral("a")});
    f.call->updatePresenceParticipants(QStringLiteral("g1"), {row("b", "Б")});
    EXPECT_EQ(identities(f.call->participants()), QStringList{QStringLiteral("b")});
}

TEST(GazeboCallSelection, ConnectedDurationIsNoneBeforeTheFirstConnectionAndNeverNegative)
{
    CallFixture f;
    EXPECT_FALSE(f.call->connectedDuration());
    // With the ticket held the call is joining but not connected, and the duration must still be
    // empty, not zero.
    auto held = f.onTicket.hold();
    Pending<> joining(f.call->join(f.gazebo("g1"), false));
    f.settle();
    EXPECT_FALSE(f.call->connectedDuration());
    held.complete(f.ticketFor(QStringLiteral("g1")));
    ASSERT_TRUE(joining.waitDone());
    // Zero rather than empty from here on: the connection exists, but no time has passed on the
    // test's clock.
    EXPECT_EQ(f.call->connectedDuration(), Duration::zero());
    f.pass(2s);
    EXPECT_EQ(f.call->connectedDuration(), Duration(2s));
    // The clock now stands an hour earlier, two seconds after the connection, so the plain
    // difference would be about minus one hour. The duration stops at zero instead.
    f.clock.setNow(f.clock.now() - 1h);
    EXPECT_EQ(f.call->connectedDuration(), Duration::zero());
    test::waitFor(f.call->leave());
    EXPECT_FALSE(f.call->connectedDuration());
}

TEST(GazeboCallSelection, DisposeDuringACallLeavesAsDisposedAndNotifiesNobody)
{
    CallFixture f;
    f.joinConnected("g1");
    // The pointer is taken before the dispose and read after it, so the fixture has to keep the
    // fake room alive through the teardown.
    FakeMediaRoom *room = f.room();
    const int changes = f.changes;
    f.call->dispose();
    // dispose hands back nothing to wait for. The time passed here lets the leave and the teardown
    // of the room finish, and would bring out any late notification.
    f.pass(4s);
    EXPECT_EQ(f.changes, changes);
    EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
    EXPECT_EQ(f.call->terminalMessage(), QStringLiteral("Звонок завершён"));
    EXPECT_TRUE(room->isDisposed());
    EXPECT_EQ(f.leavesSent, QStringList{QStringLiteral("g1")});
    // Nothing of the call is handed to the foreground service's actions any more.
    EXPECT_FALSE(f.foreground.handler);
}

TEST(GazeboCallSelection, DiagnosticLinesArriveATurnLaterWhileTheirJoinIsCurrent)
{
    CallFixture f;
    f.joinConnected("g1", false);
    EXPECT_TRUE(f.lines.contains(QStringLiteral("event=join outcome=started")));
    // The elapsed times are 0 because the test passes no time during the join.
    EXPECT_TRUE(f.lines.contains(QStringLiteral("event=ticket outcome=succeeded elapsedMs=0")));
    EXPECT_TRUE(f.lines.contains(QStringLiteral("event=join outcome=succeeded elapsedMs=0")));
    // No foreground service on the desktop.
    EXPECT_TRUE(f.lines.contains(QStringLiteral("event=android_foreground_service outcome=unavailable")));
}
