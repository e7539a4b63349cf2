// The local screen share of a running call: numbered attempts with a wish, a confirmation and a
// changing flag, admission by the room and the foreground service, the bounded switch, the
// wait for the publication, and following the room when the share ends from outside.

#include "features/gazebos/call/gazebo_call_controller.h"

#include "core/async/spawn.h"
#include "core/util/programming_error.h"

namespace quillora {

namespace {

// Shown through m_error. The first covers a capture that could not be prepared, the other two a
// switch that failed, timed out or missed its target.
const QString kPrepareFailed = QStringLiteral("Не удалось подготовить демонстрацию экрана");
const QString kStartFailed = QStringLiteral("Не удалось начать демонстрацию экрана");
const QString kStopFailed = QStringLiteral("Не удалось остановить демонстрацию экрана");

// Switches the room's share off; a failure is of no interest to anybody.
QCoro::Task<> switchOffQuietly(std::shared_ptr<GazeboMediaRoom> room)
{
    try {
        // `room` is a by-value shared_ptr, so the coroutine keeps the room alive even when it is
        // spawned and the controller lets go of it.
        co_await room->setScreenShareEnabled(false);
    } catch (...) {
        rethrowIfProgrammingError();
    }
}

// The switch reported success but the room does not show what was asked for.
class ScreenShareTargetMissed : public std::runtime_error {
public:
    ScreenShareTargetMissed()
        : std::runtime_error("Screen-share publication did not reach target state")
    {
    }
};

} // namespace

// Answers from the room rather than from the wish flags, so a requested share that is not yet
// visible still reads as false.
bool GazeboCallController::screenSharing() const
{
    return m_room && m_room->localScreenSharing();
}

std::optional<GazeboScreenShare> GazeboCallController::screenShare() const
{
    return m_room ? m_room->screenShare() : std::nullopt;
}

bool GazeboCallController::screenShareBusy() const
{
    // Outlasts the switch itself: after a successful start whose publication has not appeared,
    // changing is false but wanted is true and sharing false, so this stays true until the
    // publication arrives or the pending timer gives up.
    return m_screenShareChanging || m_screenShareWanted != screenSharing();
}

void GazeboCallController::resetScreenShareFlags()
{
    m_screenShareWanted = false;
    m_screenShareConfirmed = false;
    m_screenShareChanging = false;
    m_screenSharePendingTimer.cancel();
}

// A newer start or stop raises m_screenShareAttempt, which makes older coroutines stale. They must
// ask this after a suspension before they touch the shared flags.
bool GazeboCallController::isAttemptCurrent(quint64 attempt, const GazeboMediaRoom *room,
                                            quint64 generation) const
{
    return isRoomCurrent(room, generation) && attempt == m_screenShareAttempt;
}

QCoro::Task<bool> GazeboCallController::setScreenShareEnabled(bool enabled,
                                                              std::optional<QString> sourceId)
{
    // A second start while one is in progress joins it and gets its result; the second sourceId is
    // not used.
    if (enabled && m_screenShareWanted && m_screenShareChanging) {
        if (!m_pendingScreenShareStart)
            co_return false;
        // A local copy, because the running attempt resets the member when it ends, while this
        // coroutine is still waiting on it.
        const SharedTask<bool> pending = *m_pendingScreenShareStart;
        co_return co_await pending;
    }
    // Id 0 tells the attempt that it has no stored start to forget.
    if (!enabled)
        co_return co_await runScreenShareAttempt(false, std::move(sourceId), 0);
    const quint64 id = ++m_pendingScreenShareStartId;
    const SharedTask<bool> attempt(runScreenShareAttempt(true, std::move(sourceId), id));
    // The attempt can finish before it first suspends, for instance on a failed precondition. Its
    // cleanup has then already run, and storing the task now would leave a finished one behind.
    if (!attempt.isCompleted())
        m_pendingScreenShareStart = attempt;
    co_return co_await attempt;
}

QCoro::Task<bool> GazeboCallController::runScreenShareAttempt(bool enabled,
                                                              std::optional<QString> sourceId,
                                                              quint64 pendingId)
{
    QPointer self(this);
    // Runs on whichever exit the coroutine takes. The id comparison protects a newer start: if
    // start 1 ends after start 2 was stored, the current id is 2 and the stored task stays.
    struct Forget {
        QPointer<GazeboCallController> self;
        quint64 id;
        ~Forget()
        {
            if (id != 0 && self && self->m_pendingScreenShareStartId == id)
                self->m_pendingScreenShareStart.reset();
        }
    } forget{self, pendingId};

    // 1. Preconditions.
    const std::shared_ptr<GazeboMediaRoom> room = m_room;
    // A stop is also allowed while reconnecting; a start needs a connected call.
    const bool phaseAllows = m_phase == GazeboCallPhase::connected
                             || (!enabled && m_phase == GazeboCallPhase::reconnecting);
    if (!room || !phaseAllows || !m_gazebo || !m_gazebo->screenSharingEnabled)
        co_return false;
    // With a share wanted and visible, a plain start has nothing to do, but one that names a
    // source goes ahead so that the source can be changed.
    const bool somethingToDo = enabled != m_screenShareWanted
                               || enabled != room->localScreenSharing()
                               || (enabled && sourceId.has_value());
    if (!somethingToDo)
        co_return false;

    // 2. A new attempt.
    const quint64 attempt = ++m_screenShareAttempt;
    const quint64 generation = m_fence.current();
    GazeboMediaRoom *const raw = room.get();
    m_screenShareWanted = enabled;
    // A fresh start begins unconfirmed, so that reconcileScreenShare does not take the still
    // missing publication for a share that ended. A change of source begins confirmed.
    m_screenShareConfirmed = enabled ? room->localScreenSharing() : false;
    m_screenSharePendingTimer.cancel();
    m_screenShareChanging = true;
    notify();
    GazeboCallForegroundService &service = m_foregroundService;
    Clock &clock = m_clock;

    if (!enabled) {
        // 3. The capture stops at once; the bounded switch below turns it off once more.
        spawn(switchOffQuietly(room), "switch the screen share off");
    } else {
        // 4. Admission by the room.
        bool admitted = false;
        // A thrown admission counts as a refusal, which ends the attempt without an error text.
        try {
            admitted = co_await room->requestScreenShareAdmission();
        } catch (...) {
            rethrowIfProgrammingError();
            admitted = false;
        }
        // The controller may be destroyed during any wait, so `self` is tested before members are
        // touched again.
        if (!self)
            co_return false;
        if (!isAttemptCurrent(attempt, raw, generation) || !m_screenShareWanted
            || m_phase != GazeboCallPhase::connected || !admitted) {
            finishScreenShareAttempt(attempt, *room, generation);
            co_return false;
        }
        // 5. The platform prepares the capture.
        bool prepared = false;
        try {
            prepared = co_await service.prepareScreenCapture();
        } catch (...) {
            rethrowIfProgrammingError();
            prepared = false;
        }
        if (!self)
            co_return false;
        if (!isAttemptCurrent(attempt, raw, generation) || !m_screenShareWanted
            || m_phase != GazeboCallPhase::connected) {
            // The capture was prepared for an attempt that may no longer proceed, so it is
            // released here.
            if (prepared)
                co_await service.stopScreenCapture();
            if (self)
                finishScreenShareAttempt(attempt, *room, generation);
            co_return false;
        }
        if (!prepared) {
            finishScreenShareAttempt(attempt, *room, generation, kPrepareFailed);
            co_return false;
        }
    }

    // 6. The switch, bounded; a switch that runs over is watched to its end.
    const SharedTask<> switching(room->setScreenShareEnabled(enabled, sourceId));
    // co_await is not allowed inside a catch handler, so the failure is carried out of it and
    // dealt with in step 7.
    std::exception_ptr failure;
    try {
        co_await withTimeout(switching.task(), kScreenShareSwitchLimit, clock);
    } catch (...) {
        rethrowIfProgrammingError();
        failure = std::current_exception();
    }
    if (!self)
        co_return false;

    if (!failure) {
        if (!enabled) {
            co_await service.stopScreenCapture();
            if (!self)
                co_return false;
        }
        if (isAttemptCurrent(attempt, raw, generation)) {
            reconcileScreenShare(*room);
            // A stop that leaves the share visible goes on to step 7 as a failure. A start that is
            // not visible yet is still a success and gets a time limit instead.
            if (!enabled && room->localScreenSharing()) {
                failure = std::make_exception_ptr(ScreenShareTargetMissed());
            } else {
                if (enabled && !room->localScreenSharing())
                    armScreenSharePendingTimeout(attempt, room, generation);
                m_error.reset();
                m_screenShareChanging = false;
                notify();
                co_return true;
            }
        } else {
            // Overtaken by a newer attempt. If that was a stop, this late start is undone; if it
            // was another start, the room is left to it.
            if (enabled && !m_screenShareWanted)
                co_await switchOffQuietly(room);
            co_return false;
        }
    }

    // 7. The switch failed, ran over, or missed its target.
    const bool current = isAttemptCurrent(attempt, raw, generation);
    if (enabled) {
        if (current) {
            m_screenShareWanted = false;
            m_screenShareConfirmed = false;
            m_screenSharePendingTimer.cancel();
            spawn(switchOffQuietly(room), "withdraw a screen share that did not start");
        }
        // Still incomplete here means that the time limit, not the switch, ended the wait.
        if (!switching.isCompleted()) {
            // A late completion is undone when nobody wants the share any more.
            auto watch = [self, switching, room, attempt, generation]() -> QCoro::Task<> {
                try {
                    co_await switching;
                } catch (...) {
                }
                if (!self || !self->isAttemptCurrent(attempt, room.get(), generation))
                    co_return;
                if (!self->m_screenShareWanted)
                    co_await switchOffQuietly(room);
                if (!self || !self->isAttemptCurrent(attempt, room.get(), generation))
                    co_return;
                self->reconcileScreenShare(*room);
                self->notify();
            };
            // The captures live in the closure and not in the coroutine frame, so the closure
            // itself is handed over.
            spawnCall(std::move(watch), "watch a screen-share switch that ran over");
        }
        co_await service.stopScreenCapture();
        if (!self)
            co_return false;
    }
    // Asked again because of the wait above. The flags then follow the room: after a failed stop
    // with the share still visible, wanted and confirmed are true, so the share no longer counts
    // as busy and a new stop is possible.
    if (isAttemptCurrent(attempt, raw, generation)) {
        m_screenShareWanted = room->localScreenSharing();
        m_screenShareConfirmed = m_screenShareWanted;
        m_screenSharePendingTimer.cancel();
        m_error = enabled ? kStartFailed : kStopFailed;
        m_screenShareChanging = false;
        notify();
    }
    co_return false;
}

// Common end for attempts that give up before the switch. It brings the flags back to what the
// room shows, so a refused change of source keeps the running share. Without `error`, m_error
// stays as it was; a stale attempt changes nothing.
void GazeboCallController::finishScreenShareAttempt(quint64 attempt, GazeboMediaRoom &room,
                                                    quint64 generation,
                                                    std::optional<QString> error)
{
    if (!isAttemptCurrent(attempt, &room, generation))
        return;
    m_screenShareWanted = room.localScreenSharing();
    m_screenShareConfirmed = m_screenShareWanted;
    m_screenShareChanging = false;
    m_screenSharePendingTimer.cancel();
    if (error)
        m_error = std::move(error);
    notify();
}

void GazeboCallController::armScreenSharePendingTimeout(quint64 attempt,
                                                        std::shared_ptr<GazeboMediaRoom> room,
                                                        quint64 generation)
{
    m_screenSharePendingTimer =
        m_clock.singleShot(kScreenSharePublicationLimit, this, [this, attempt, room, generation] {
            // The timer may fire after a newer attempt began or the publication appeared, so both
            // are checked again.
            if (!isAttemptCurrent(attempt, room.get(), generation) || room->localScreenSharing())
                return;
            m_screenShareWanted = false;
            spawn(switchOffQuietly(room), "withdraw a screen share that never appeared");
            notify();
        });
}

// Called when the room's state may have changed; the caller notifies. A share that is wanted but
// neither visible nor confirmed is left alone, since it is still on its way.
void GazeboCallController::reconcileScreenShare(GazeboMediaRoom &room)
{
    const bool sharing = room.localScreenSharing();
    if (sharing && m_screenShareWanted) {
        m_screenShareConfirmed = true;
        m_screenSharePendingTimer.cancel();
    } else if (!sharing && m_screenShareWanted && m_screenShareConfirmed) {
        // It ended without a request of ours (the platform stopped it).
        m_screenShareWanted = false;
        m_screenShareConfirmed = false;
        m_screenSharePendingTimer.cancel();
    }
}

} // namespace quillora
