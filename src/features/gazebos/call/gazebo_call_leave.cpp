// Ending a call, following the media room while it runs (reconnection with its watchdog,
// participants, levels, playback), and the foreground call service's side of a call.

#include "features/gazebos/call/gazebo_call_controller.h"

#include "core/async/spawn.h"
#include "core/util/errors.h"
#include "core/util/exception_type_name.h"
#include "core/util/programming_error.h"

namespace quillora {

namespace {

const QString kDisconnectedText = QStringLiteral("Соединение с беседкой завершено");
const QString kReconnectTimedOut = QStringLiteral("Не удалось восстановить соединение с беседкой");

// The text shown after a call that ended without the user asking. An explicit leave has none, as
// the user already knows why the call is over.
std::optional<QString> terminalTextOf(GazeboLeaveReason reason)
{
    switch (reason) {
    case GazeboLeaveReason::explicit_:
        return std::nullopt;
    case GazeboLeaveReason::deleted:
        return QStringLiteral("Беседка удалена");
    case GazeboLeaveReason::accessRevoked:
        return QStringLiteral("Доступ к беседке отозван");
    case GazeboLeaveReason::disposed:
        return QStringLiteral("Звонок завершён");
    case GazeboLeaveReason::disconnected:
        return kDisconnectedText;
    }
    return std::nullopt;
}

// Runs `task` within `limit`; a failure or the time running out is swallowed. True when it
// completed in time.
template<typename T>
QCoro::Task<bool> bounded(QCoro::Task<T> task, Duration limit, Clock &clock)
{
    // The task's own value is discarded, so true means finished in time and not that a bool task
    // returned true. Programming errors still escape to the caller.
    try {
        co_await withTimeout(std::move(task), limit, clock);
    } catch (...) {
        rethrowIfProgrammingError();
        co_return false;
    }
    co_return true;
}

} // namespace

// --- leaving ---------------------------------------------------------------------------------

QCoro::Task<> GazeboCallController::leave(GazeboLeaveReason reason)
{
    co_await startLeave(reason, true);
}

// Ends the call but keeps its gazebo selected, with the participants last seen.
QCoro::Task<> GazeboCallController::leaveKeepingSelection()
{
    const std::optional<Gazebo> target = shownGazebo();
    if (!target)
        co_return;
    // Taken before the leave, because runLeave clears the room's participants.
    QList<GazeboCallParticipant> seen = participants();
    ++m_selectionGeneration;
    m_selectedGazebo = target;
    m_optimisticParticipants = std::move(seen);
    notify();
    co_await startLeave(GazeboLeaveReason::explicit_, false);
}

// Used when a particular gazebo is no longer available. The selection and any staged invitation
// for it are dropped even if no call is running, while a call in another gazebo is left alone.
QCoro::Task<> GazeboCallController::forceLeaveForGazebo(QString gazeboId,
                                                        GazeboLeaveReason reason)
{
    if (m_selectedGazebo && m_selectedGazebo->id == gazeboId) {
        ++m_selectionGeneration;
        m_selectedGazebo.reset();
        m_optimisticParticipants.reset();
        notify();
    }
    m_invitationAdmissions.remove(gazeboId);
    if (m_gazebo && m_gazebo->id == gazeboId)
        co_await leave(reason);
}

// Entry point shared by the ways of leaving. The selection is handled first, so it is dropped even
// when the phase is idle and there is no call to end.
QCoro::Task<> GazeboCallController::startLeave(GazeboLeaveReason reason, bool dropSelection)
{
    if (dropSelection) {
        ++m_selectionGeneration;
        if (m_selectedGazebo) {
            m_selectedGazebo.reset();
            notify();
        }
    }
    if (m_phase == GazeboCallPhase::idle)
        co_return;
    // One leave serves everyone who asks during it, and the first reason stands. If the gazebo is
    // deleted while an explicit leave runs, the call still ends as explicit and shows no terminal
    // text.
    if (!m_leaving) {
        const quint64 id = ++m_leavingId;
        const SharedTask<> running(runLeave(reason, id));
        // A leave that finished without suspending has already run its Forget; storing it now
        // would make later leaves wait on a finished task and do nothing.
        if (!running.isCompleted())
            m_leaving = running;
        co_await running;
        co_return;
    }
    const SharedTask<> running = *m_leaving;
    co_await running;
}

// Ends the call in a fixed order: outdate pending work, stop the service and signal the leave
// alongside the media teardown, wait for all of them, then reset the state and become idle.
// Failures and timeouts of the outside steps are tolerated, so the call still reaches idle.
QCoro::Task<> GazeboCallController::runLeave(GazeboLeaveReason reason, quint64 id)
{
    QPointer self(this);
    struct Forget {
        QPointer<GazeboCallController> self;
        quint64 id;
        ~Forget()
        {
            if (self && self->m_leavingId == id)
                self->m_leaving.reset();
        }
    } forget{self, id};
    Clock &clock = m_clock;
    const QString reasonName = toName(reason);

    report(QStringLiteral("event=leave outcome=started reason=") + reasonName);
    // Comes before the first wait, so that a join still under way finds its generation outdated
    // when it resumes and cleans up after itself.
    m_fence.begin();
    m_microphoneIntents.reset();
    m_microphoneBusy = false;
    m_routeIntents.reset();
    m_deviceIntents.reset();
    ++m_screenShareAttempt;
    m_screenSharePendingTimer.cancel();
    // Otherwise the watchdog could fire during the leave and set a timeout message for a call that
    // is already ending.
    m_reconnectWatchdog.cancel();
    m_reconnectStartedAt.reset();
    // Lets a join made after this leave start afresh and not wait on the abandoned one.
    m_joining.reset();
    setPhase(GazeboCallPhase::leaving);
    notify();

    // Copied because the steps below need the id across several waits.
    const std::optional<QString> gazeboId =
        m_gazebo ? std::optional(m_gazebo->id) : std::nullopt;

    // The foreground stop and the leave signal run alongside the media teardown.
    std::optional<SharedTask<bool>> foregroundStop;
    // Begins at once and is awaited only after the teardown, so the two waits overlap. It needs
    // the full identity, which is missing when the service did not accept the call.
    if (gazeboId && m_sessionNonce && m_callGeneration)
        foregroundStop = SharedTask<bool>(bounded(
            m_foregroundService.stop(*gazeboId, *m_callGeneration, *m_sessionNonce),
            kLeaveStepLimit, clock));
    std::optional<SharedTask<>> leaveSignal;
    if (gazeboId) {
        // Holds its own copy of the send function and a pointer to the clock, so it does not go
        // through the controller while waiting. The guarded pointer is tested before the result is
        // reported.
        auto signal = [self, gazeboId, send = m_sendLeave, clock = &clock]() -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                co_await withTimeout(send(*gazeboId), kLeaveStepLimit, *clock);
            } catch (...) {
                rethrowIfProgrammingError();
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure)
                self->report(QStringLiteral("event=leave_signal outcome=failed type=")
                             + exceptionTypeName(failure));
            else
                self->report(QStringLiteral("event=leave_signal outcome=succeeded"));
        };
        leaveSignal = SharedTask<>(detail::callKeepingAlive(std::move(signal)));
    }

    report(QStringLiteral("event=media_teardown outcome=started"));
    std::exception_ptr teardownFailure;
    try {
        // On dispose the teardown has no overall limit, only the limit of each step in
        // disposeRoom. For other reasons the whole teardown gets a single kLeaveStepLimit, after
        // which the leave goes on without it.
        if (reason == GazeboLeaveReason::disposed)
            co_await tearDownCurrentRoom();
        else
            co_await withTimeout(tearDownCurrentRoom(), kLeaveStepLimit, clock);
    } catch (...) {
        rethrowIfProgrammingError();
        teardownFailure = std::current_exception();
    }
    if (!self)
        co_return;
    // The outcome "bounded" covers a teardown that failed as well as one that ran out of time; the
    // type tells them apart.
    if (teardownFailure)
        report(QStringLiteral("event=media_teardown outcome=bounded type=")
               + exceptionTypeName(teardownFailure));
    else
        report(QStringLiteral("event=media_teardown outcome=succeeded"));

    if (foregroundStop) {
        const SharedTask<bool> stopping = *foregroundStop;
        co_await stopping;
        if (!self)
            co_return;
    }
    // Sent after the stop has settled, and even when there was no identity to stop.
    co_await bounded(m_foregroundService.clearPreparedCall(), kLeaveStepLimit, clock);
    if (!self)
        co_return;
    if (leaveSignal) {
        const SharedTask<> signalling = *leaveSignal;
        co_await signalling;
        if (!self)
            co_return;
    }

    // Called while the phase is still leaving. An ordinary exception from the callback is
    // swallowed so that the reset below still happens.
    if (gazeboId && m_onLocalLeft) {
        try {
            m_onLocalLeft(*gazeboId);
        } catch (...) {
            rethrowIfProgrammingError();
        }
    }

    m_microphoneEnabled = false;
    m_screenShareWanted = false;
    m_screenShareConfirmed = false;
    m_screenShareChanging = false;
    m_roomParticipants.clear();
    m_error.reset();
    // A message already set by a disconnect event or the reconnect watchdog is more exact than the
    // general text for the reason, so it is kept.
    if (reason != GazeboLeaveReason::explicit_ && !m_terminalMessage)
        m_terminalMessage = terminalTextOf(reason);
    m_gazebo.reset();
    m_sessionNonce.reset();
    m_callGeneration.reset();
    m_connectedAt.reset();
    // Only an explicit leave opens the quick rejoin window that quickRejoinAllowed checks.
    if (reason == GazeboLeaveReason::explicit_)
        m_lastExplicitLeaveAt = clock.now();
    // Set after the rest of the state is cleared, because join accepts a new call as soon as the
    // phase is idle.
    setPhase(GazeboCallPhase::idle);
    report(QStringLiteral("event=leave outcome=completed reason=") + reasonName);
    notify();
}

// Waits until no leave is running, without starting one.
QCoro::Task<> GazeboCallController::leaveSettled()
{
    QPointer self(this);
    // A leave that ends may already have been followed by another.
    while (self && m_leaving && !m_leaving->isCompleted()) {
        const SharedTask<> running = *m_leaving;
        co_await running;
    }
}

// --- room teardown ---------------------------------------------------------------------------

QCoro::Task<> GazeboCallController::tearDownCurrentRoom()
{
    // Takes the room out of the member before any wait, so onEvent finds no room and a second
    // teardown has nothing to take.
    std::shared_ptr<GazeboMediaRoom> room = std::exchange(m_room, nullptr);
    if (!room)
        co_return;
    QObject::disconnect(room.get(), nullptr, this, nullptr);
    co_await disposeRoom(std::move(room));
}

// Tears down the room of one join attempt. The member is cleared only if it still holds that room,
// so a newer join's room stays in place.
QCoro::Task<> GazeboCallController::tearDownRoom(std::shared_ptr<GazeboMediaRoom> room)
{
    if (!room)
        co_return;
    if (m_room == room)
        m_room.reset();
    QObject::disconnect(room.get(), nullptr, this, nullptr);
    co_await disposeRoom(std::move(room));
}

// Shuts a room down once. A leave and the join it overtook can both arrive with the same room; the
// second caller returns at once and does not wait for the first to finish.
QCoro::Task<> GazeboCallController::disposeRoom(std::shared_ptr<GazeboMediaRoom> room)
{
    // Weak pointers keep this list from holding rooms alive; entries of rooms already destroyed
    // are removed here.
    std::erase_if(m_tornDownRooms, [](const std::weak_ptr<GazeboMediaRoom> &seen) {
        return seen.expired();
    });
    for (const std::weak_ptr<GazeboMediaRoom> &seen : m_tornDownRooms) {
        if (seen.lock() == room)
            co_return;
    }
    // Recorded before the first wait, so a second caller arriving during the teardown already
    // finds it.
    m_tornDownRooms.push_back(room);
    // From here on nothing of the controller is touched: the teardown of a leave that began
    // at dispose may outlive it.
    Clock &clock = m_clock;
    // Runs alongside stopAndUnpublish, each with its own limit. With disconnect and dispose after
    // them, a room that answers nothing takes about three step limits, not four.
    const SharedTask<bool> screenShareOff(
        bounded(room->setScreenShareEnabled(false), kLeaveStepLimit, clock));
    co_await bounded(room->stopAndUnpublish(), kLeaveStepLimit, clock);
    co_await screenShareOff;
    // Follows the unpublishing and comes before dispose. Each step is bounded separately, so one
    // that hangs does not keep the next from being tried.
    co_await bounded(room->disconnect(), kLeaveStepLimit, clock);
    co_await bounded(room->dispose(), kLeaveStepLimit, clock);
}

// --- media events ----------------------------------------------------------------------------

void GazeboCallController::onEvent(const GazeboMediaEvent &event, quint64 generation)
{
    if (m_disposed || !m_room || m_phase == GazeboCallPhase::leaving)
        return;
    switch (event.kind) {
    case GazeboMediaEventKind::reconnecting: {
        // Several reconnecting events may arrive in one episode. Only the first sets the start
        // time and the watchdog, so repeats do not extend the time allowed.
        const bool firstOfEpisode = !m_reconnectStartedAt;
        if (firstOfEpisode)
            m_reconnectStartedAt = m_clock.now();
        report(QStringLiteral("event=media_reconnect outcome=started"), generation);
        setPhase(GazeboCallPhase::reconnecting);
        if (firstOfEpisode)
            startReconnectWatchdog(generation);
        updateForegroundService();
        notify();
        break;
    }
    case GazeboMediaEventKind::reconnected: {
        // The episode is over. Clearing the start time below lets the next reconnecting event
        // count as the first of a new one.
        m_reconnectWatchdog.cancel();
        const qint64 millis =
            m_reconnectStartedAt
                ? std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now()
                                                                        - *m_reconnectStartedAt)
                      .count()
                : 0;
        report(QStringLiteral("event=media_reconnect outcome=succeeded elapsedMs=%1").arg(millis),
               generation);
        m_reconnectStartedAt.reset();
        setPhase(GazeboCallPhase::connected);
        reconcileScreenShare(*m_room);
        // Must follow setPhase, because the state sent to the service is derived from the phase.
        updateForegroundService();
        notify();
        break;
    }
    case GazeboMediaEventKind::changed:
        // Uses the list carried by the event when there is one, and otherwise asks the room.
        adoptRoomParticipants(event.participants ? *event.participants : m_room->participants());
        reconcileScreenShare(*m_room);
        notify();
        break;
    case GazeboMediaEventKind::disconnected:
        m_reconnectWatchdog.cancel();
        report(QStringLiteral("event=media_disconnect outcome=terminal"), generation);
        // Set before the leave starts, because runLeave fills in a general text only where no
        // message exists.
        m_terminalMessage = event.message && !event.message->isEmpty()
                                ? *event.message
                                : kDisconnectedText;
        spawn(leave(GazeboLeaveReason::disconnected), "leave a disconnected call");
        break;
    case GazeboMediaEventKind::audioLevel:
        m_audioLevel->setValue(event.audioLevel.value_or(0.0));
        break;
    case GazeboMediaEventKind::audioPlaybackChanged:
        // Only an explicit true counts as playing: both false and a missing value mark playback as
        // blocked.
        m_audioPlaybackBlocked = event.audioPlaying != std::optional(true);
        notify();
        break;
    }
}

// Ends the call if it is still reconnecting after kReconnectWatchdog. The raw room pointer is only
// compared, so the timer does not keep the room alive.
void GazeboCallController::startReconnectWatchdog(quint64 generation)
{
    const GazeboMediaRoom *room = m_room.get();
    m_reconnectWatchdog = m_clock.singleShot(kReconnectWatchdog, this, [this, room, generation] {
        // Checked again on firing, since the room may have been replaced or may have reconnected
        // since the timer was set.
        if (!isRoomCurrent(room, generation) || m_phase != GazeboCallPhase::reconnecting)
            return;
        m_terminalMessage = kReconnectTimedOut;
        report(QStringLiteral("event=media_reconnect outcome=timed_out"), generation);
        spawn(leave(GazeboLeaveReason::disconnected), "leave a call that did not reconnect");
    });
}

// --- the foreground call service -------------------------------------------------------------

void GazeboCallController::updateForegroundService()
{
    // Without a complete identity the service holds no call to update, as after a failed prepare.
    // Outside connected and reconnecting there is no running state to show.
    if (!m_gazebo || !m_sessionNonce || !m_callGeneration
        || (m_phase != GazeboCallPhase::connected && m_phase != GazeboCallPhase::reconnecting))
        return;
    const GazeboForegroundCall call{
        m_gazebo->id,
        *m_callGeneration,
        m_microphoneEnabled,
        *m_sessionNonce,
        m_phase == GazeboCallPhase::reconnecting ? GazeboForegroundCallState::reconnecting
                                                 : GazeboForegroundCallState::connected,
        m_gazebo->title};
    // Not awaited, because the callers are plain functions handling an event.
    spawn(m_foregroundService.update(call), "update the foreground call service");
}

QCoro::Task<> GazeboCallController::onForegroundAction(QString gazeboId, QString sessionNonce,
                                                       qint64 generation,
                                                       GazeboForegroundCallAction action,
                                                       std::optional<bool> microphoneEnabled)
{
    // All three parts must match the running call. An empty nonce or generation compares unequal
    // to any value, so an action is also ignored when no identity is stored.
    if (m_disposed || !m_gazebo || m_gazebo->id != gazeboId || m_sessionNonce != sessionNonce
        || m_callGeneration != generation)
        co_return;
    if (action == GazeboForegroundCallAction::hangUp) {
        co_await leave();
        co_return;
    }
    if (!microphoneEnabled)
        co_return;
    QPointer self(this);
    co_await setMicrophoneEnabled(*microphoneEnabled);
    // Throwing tells the service that the switch did not take effect, for example when the
    // microphone could not be turned on. The controller may have gone during the wait, hence the
    // first test.
    if (self && m_microphoneEnabled != *microphoneEnabled)
        throw StateError("The microphone state was not applied");
}

} // namespace quillora
