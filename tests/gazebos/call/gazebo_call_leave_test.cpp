// Leaving: the bounded steps, terminal messages, media events and the reconnection watchdog,
// forced exits and the foreground service's native actions.

#include "call_controller_fixture.h"

using namespace quillora;
using namespace quillora::test;

// Brings a controller into a call, ends or disturbs it from one side, and checks how it comes to
// rest. The trigger is a leave by the person, an event from the fake room, a forced exit or an
// action passed to the foreground handler. The phase normally goes through leaving to idle, and
// the terminal message tells why. Leaves started by an event have no task to wait for, so those
// cases wait for the phase instead. Each case builds its own fixture, as the clock, logs and
// recorded calls live in it.
TEST(GazeboCallLeave, WithNothingAnsweringTheLeaveStillEndsIdleAfterAboutSixSeconds)
{
    CallFixture f;
    f.joinConnected("g1", false);
    FakeMediaRoom *room = f.room();
    // Every outside step hangs.
    f.hang(f.foreground.onStop);
    f.hang(f.foreground.onClearPreparedCall);
    f.hang(f.onLeave);
    f.hang(room->onSetScreenShareEnabled);
    f.hang(room->onStopAndUnpublish);
    f.hang(room->onDisconnect);
    Pending<> leaving(f.call->leave());
    f.settle();
    EXPECT_EQ(f.phase(), GazeboCallPhase::leaving);
    // The steps have limits of their own that add up to between 5.5 s and 6.2 s: the call is still
    // leaving at the first mark and idle at the second. The task is then checked with isDone,
    // without further waiting, so the time passed here has to be enough.
    f.pass(5500ms);
    EXPECT_EQ(f.phase(), GazeboCallPhase::leaving);
    f.pass(700ms);
    ASSERT_TRUE(leaving.isDone());
    EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
    EXPECT_FALSE(f.call->gazebo());
    // An explicit leave sets no message; the store is told the person left.
    EXPECT_FALSE(f.call->terminalMessage());
    EXPECT_EQ(f.localLeft, QStringList{QStringLiteral("g1")});
    f.settle();
    // A step that runs out of time is written to the log and does not fail the leave, which is why
    // these lines are the trace of what was cut short.
    EXPECT_TRUE(f.lines.contains(QStringLiteral("event=leave_signal outcome=failed type=TimeoutException")))
        << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.lines.contains(QStringLiteral("event=media_teardown outcome=bounded type=TimeoutException")));
}

// The reason passed to the leave picks the message that stays after the call is idle. An explicit
// leave has none, as the person already knows why the call ended.
TEST(GazeboCallLeave, TheTerminalMessageOfEachReason)
{
    struct Case {
        GazeboLeaveReason reason;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {GazeboLeaveReason::explicit_, std::nullopt},
        {GazeboLeaveReason::deleted, QStringLiteral("Беседка удалена")},
        {GazeboLeaveReason::accessRevoked, QStringLiteral("Доступ к беседке отозван")},
        {GazeboLeaveReason::disposed, QStringLiteral("Звонок завершён")},
        {GazeboLeaveReason::disconnected, QStringLiteral("Соединение с беседкой завершено")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toStd(toName(c.reason)));
        CallFixture f;
        f.joinConnected("g1", false);
        Pending<> leaving(f.call->leave(c.reason));
        ASSERT_TRUE(leaving.waitDone());
        EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
        EXPECT_EQ(f.call->terminalMessage(), c.text);
        EXPECT_TRUE(f.room()->isDisposed());
        // The room is torn down in its order.
        QStringList order;
        // The names are gathered in the order of the calls, and the positions are compared with
        // each other, so other calls may stand between them. Publishing stops before the
        // connection is closed, and disposal comes last of the three.
        for (const RecordedCall &call : f.room()->calls.all())
            order.append(call.method);
        const qsizetype unpublish = order.indexOf(QStringLiteral("stopAndUnpublish"));
        EXPECT_LT(unpublish, order.indexOf(QStringLiteral("disconnect")));
        EXPECT_LT(order.indexOf(QStringLiteral("disconnect")), order.indexOf(QStringLiteral("dispose")));
    }
}

// A reason given by the media client is shown unchanged; without one the general disconnection
// text is used. The call is joined through a selection so that there is one to clear, and the
// leave signal is still sent although the media connection is already gone.
TEST(GazeboCallLeave, ADisconnectedEventEndsTheCallWithTheClientsReason)
{
    struct Case {
        std::optional<QString> reason;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("SERVER_SHUTDOWN"), QStringLiteral("SERVER_SHUTDOWN")},
        {std::nullopt, QStringLiteral("Соединение с беседкой завершено")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toStd(c.text));
        CallFixture f;
        test::waitFor(f.call->select(f.gazebo("g1"), {row("a", "А")}));
        Pending<> joining(f.call->joinSelected());
        ASSERT_TRUE(joining.waitDone());
        f.room()->emitDisconnected(c.reason);
        ASSERT_TRUE(f.waitPhase(GazeboCallPhase::idle));
        EXPECT_EQ(f.call->terminalMessage(), c.text);
        EXPECT_FALSE(f.call->selectedGazebo());
        EXPECT_EQ(f.leavesSent, QStringList{QStringLiteral("g1")});
    }
}

// The watchdog allows 30 s from the first reconnecting event. The first block recovers just inside
// that limit, the second lets it run out.
TEST(GazeboCallLeave, TheReconnectionWatchdog)
{
    // Two reconnecting events start one watchdog; reconnected at 29 s cancels it.
    {
        CallFixture f;
        f.joinConnected("g1", false);
        f.room()->emitReconnecting();
        f.pass(10s);
        // The phase is already reconnecting at this point, and the repeated event must not start
        // the count again.
        f.room()->emitReconnecting();
        EXPECT_EQ(f.phase(), GazeboCallPhase::reconnecting);
        // Together with the 10 s before, this makes 29 s. The log confirms the starting point: a
        // count begun at the second event would give 19000 instead of 29000.
        f.pass(19s);
        f.room()->emitReconnected();
        EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
        f.settle();
        EXPECT_TRUE(f.lines.contains(QStringLiteral("event=media_reconnect outcome=succeeded elapsedMs=29000")))
            << f.lines.join(QLatin1Char('\n')).toStdString();
        // This takes the clock to 34 s after the first event, past the point where a watchdog left
        // running would have ended the call.
        f.pass(5s);
        EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
        // The foreground service heard both states.
        const QList<Json> updates = f.foreground.calls.argsOf(QStringLiteral("update"));
        // More than two updates are accepted, so the first and the last are compared instead of
        // fixed positions.
        ASSERT_GE(updates.size(), 2);
        EXPECT_EQ(updates.first()["state"], "reconnecting");
        EXPECT_EQ(updates.last()["state"], "connected");
    }
    // None by 30 s: the call ends with the watchdog's text, which the leave keeps.
    {
        CallFixture f;
        f.joinConnected("g1", false);
        f.room()->emitReconnecting();
        // The two waits stand on either side of the limit: 29.9 s is still reconnecting, and 30.1
        // s is too late.
        f.pass(29900ms);
        EXPECT_EQ(f.phase(), GazeboCallPhase::reconnecting);
        f.pass(200ms);
        ASSERT_TRUE(f.waitPhase(GazeboCallPhase::idle));
        EXPECT_EQ(f.call->terminalMessage(),
                  QStringLiteral("Не удалось восстановить соединение с беседкой"));
        EXPECT_TRUE(f.room()->isDisposed());
    }
}

// A forced exit names a gazebo, and its effect depends on how that gazebo is held: as a mere
// selection, as another one than the call's, or as the call's own.
TEST(GazeboCallLeave, ForcedExits)
{
    // Only selected: the selection goes, nothing is left.
    {
        CallFixture f;
        test::waitFor(f.call->select(f.gazebo("g2"), {row("a", "А")}));
        // The number is read before the exit because dropping the selection must raise it, just as
        // the selection itself disappears.
        const qint64 generation = f.call->selectionGeneration();
        test::waitFor(f.call->forceLeaveForGazebo(QStringLiteral("g2"),
                                                  GazeboLeaveReason::accessRevoked));
        EXPECT_FALSE(f.call->selectedGazebo());
        EXPECT_GT(f.call->selectionGeneration(), generation);
        // Without a call there is nobody to sign off and nothing to explain, so neither a leave
        // signal nor a message follows, even though a reason was given.
        EXPECT_TRUE(f.leavesSent.isEmpty());
        EXPECT_FALSE(f.call->terminalMessage());
    }
    // Another gazebo than the call's: the call goes on.
    {
        CallFixture f;
        f.joinConnected("g1", false);
        test::waitFor(f.call->forceLeaveForGazebo(QStringLiteral("g9"),
                                                  GazeboLeaveReason::accessRevoked));
        EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
    }
    // The gazebo of a failed call: left through leaving to idle.
    {
        CallFixture f;
        // A failed join keeps its gazebo for a retry. Losing access has to clear that as well, or
        // the retry would still point at it.
        f.onTicket.fail(TransportException(TransportFailureKind::Network, "down"));
        test::waitFor(f.call->join(f.gazebo("g1"), false));
        ASSERT_EQ(f.phase(), GazeboCallPhase::failed);
        QList<GazeboCallPhase> phases;
        QObject::connect(f.call.get(), &GazeboCallController::changed,
                         [&] { phases.append(f.call->phase()); });
        test::waitFor(f.call->forceLeaveForGazebo(QStringLiteral("g1"),
                                                  GazeboLeaveReason::accessRevoked));
        EXPECT_TRUE(phases.contains(GazeboCallPhase::leaving));
        EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
        EXPECT_EQ(f.call->terminalMessage(), QStringLiteral("Доступ к беседке отозван"));
        EXPECT_FALSE(f.call->gazebo());
    }
}

// An action from outside is accepted when its nonce and generation both match those handed over at
// the preparation. That keeps a late tap on an older call's controls from ending the present one.
TEST(GazeboCallLeave, NativeActionsOnlyForTheCurrentCall)
{
    CallFixture f;
    f.joinConnected("g1", false);
    const Json prepared = f.foreground.calls.argsOf(QStringLiteral("prepare")).last();
    const QString nonce = QString::fromStdString(prepared["sessionNonce"].get<std::string>());
    const qint64 generation = prepared["generation"].get<qint64>();
    ASSERT_TRUE(f.foreground.handler);

    // An older call's hang-up and a microphone action without a value change nothing.
    test::waitFor(f.foreground.handler(QStringLiteral("g1"), nonce, generation - 1,
                                       GazeboForegroundCallAction::hangUp, std::nullopt));
    // The generation is right here and the nonce is not, which shows that a matching generation
    // alone is not enough.
    test::waitFor(f.foreground.handler(QStringLiteral("g1"), QStringLiteral("other"), generation,
                                       GazeboForegroundCallAction::hangUp, std::nullopt));
    test::waitFor(f.foreground.handler(QStringLiteral("g1"), nonce, generation,
                                       GazeboForegroundCallAction::setMicrophoneEnabled,
                                       std::nullopt));
    EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
    // The action without a value is dropped before it reaches the room; it is not read as off.
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setMicrophoneEnabled")), 0);

    // The microphone from outside: applied; a refused permission fails the action.
    test::waitFor(f.foreground.handler(QStringLiteral("g1"), nonce, generation,
                                       GazeboForegroundCallAction::setMicrophoneEnabled, true));
    EXPECT_TRUE(f.call->microphoneEnabled());
    // The refusal is queued for the next permission request. The microphone is switched off first
    // so that the action has something to change, and this relies on switching off not asking for
    // permission, which would use up the refusal.
    f.onPermission.succeed(false);
    test::waitFor(f.call->setMicrophoneEnabled(false));
    // Pending keeps the exception for inspection. The native side must learn that its switch had
    // no effect, so the refusal comes back as an error and not as a quiet success.
    Pending<> refused(f.foreground.handler(QStringLiteral("g1"), nonce, generation,
                                           GazeboForegroundCallAction::setMicrophoneEnabled, true));
    ASSERT_TRUE(refused.waitDone());
    ASSERT_TRUE(refused.errorAs<StateError>());
    EXPECT_STREQ(refused.errorAs<StateError>()->what(), "The microphone state was not applied");

    // The current call's hang-up leaves.
    test::waitFor(f.foreground.handler(QStringLiteral("g1"), nonce, generation,
                                       GazeboForegroundCallAction::hangUp, std::nullopt));
    EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
}

TEST(GazeboCallLeave, LevelsAndPlaybackEvents)
{
    CallFixture f;
    // Playback is blocked before the room connects, so the controller has to read the state at the
    // join; no event announces it.
    f.rooms.prepare = [](FakeMediaRoom &room, int) { room.setCanPlaybackAudio(false); };
    f.joinConnected("g1", false);
    EXPECT_TRUE(f.call->audioPlaybackBlocked());
    QList<double> levels;
    QObject::connect(f.call->audioLevel(), &GazeboAudioLevel::valueChanged,
                     [&](double level) { levels.append(level); });
    // Levels have a signal of their own. The count is taken here to show that they do not raise
    // the controller's general change signal as well.
    const int changes = f.changes;
    f.room()->emitAudioLevel(0.5);
    // This event carries no level, and the listener gets 0.0 for it, so the meter falls back to
    // silence.
    GazeboMediaEvent silent;
    silent.kind = GazeboMediaEventKind::audioLevel;
    f.room()->emitEvent(silent);
    EXPECT_EQ(levels, (QList<double>{0.5, 0.0}));
    EXPECT_EQ(f.changes, changes);

    f.room()->setCanPlaybackAudio(true); // the platform allows it after a gesture
    test::waitFor(f.call->enableAudioPlayback());
    EXPECT_FALSE(f.call->audioPlaybackBlocked());
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("startAudioPlayback")), 1);
    // The block can return during a call, and this time it arrives as an event, which does raise
    // the general change signal.
    f.room()->emitAudioPlaybackChanged(false);
    EXPECT_TRUE(f.call->audioPlaybackBlocked());
    EXPECT_GT(f.changes, changes);

    // Events of a room that was let go are not heard.
    FakeMediaRoom *old = f.room();
    test::waitFor(f.call->leave());
    f.joinConnected("g2", false);
    // If the controller still listened to the old room, this would move the new call to
    // reconnecting.
    old->emitReconnecting();
    EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
}
