// The call controller's state, selection, participant rows and dispose.

#include "features/gazebos/call/gazebo_call_controller.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/screen_share_manager.h"

#include <QMetaObject>
#include <QVariantMap>

#include <vector>

namespace quillora {

// Only stores the collaborators and registers for foreground actions; no join begins here. The
// references are kept as given and used in later calls, while the callbacks are moved in and
// owned.
GazeboCallController::GazeboCallController(
    AudioDeviceManager &audioDeviceManager, FetchTicket fetchTicket,
    GazeboCallForegroundService &foregroundService, SendLeave sendLeave, LocalLeft onLocalLeft,
    RequestPermission requestMicrophonePermission, GazeboMediaRoomFactory &roomFactory,
    ScreenShareManager &screenShareManager, Clock &clock, DiagnosticSink diagnostic,
    QObject *parent)
    : GazeboCallControl(parent),
      m_audioDeviceManager(audioDeviceManager),
      m_fetchTicket(std::move(fetchTicket)),
      m_foregroundService(foregroundService),
      m_sendLeave(std::move(sendLeave)),
      m_onLocalLeft(std::move(onLocalLeft)),
      m_requestMicrophonePermission(std::move(requestMicrophonePermission)),
      m_roomFactory(roomFactory),
      m_screenShareManager(screenShareManager),
      m_clock(clock),
      m_diagnostic(std::move(diagnostic)),
      m_audioLevel(new GazeboAudioLevel(this))
{
    // The service keeps this handler and may call it later, so it holds a guarded pointer rather
    // than a bare `this`; an action that arrives after the controller is gone ends without effect.
    QPointer self(this);
    m_foregroundService.setActionHandler(
        [self](QString gazeboId, QString sessionNonce, qint64 generation,
               GazeboForegroundCallAction action,
               std::optional<bool> microphoneEnabled) -> QCoro::Task<> {
            if (!self)
                co_return;
            co_await self->onForegroundAction(std::move(gazeboId), std::move(sessionNonce),
                                              generation, action, microphoneEnabled);
        });
}

GazeboCallController::~GazeboCallController()
{
    // `dispose` has already removed the handler, so the service is touched here only when
    // `dispose` never ran.
    if (!m_disposed)
        m_foregroundService.setActionHandler({});
}

// --- state -----------------------------------------------------------------------------------

void GazeboCallController::notify()
{
    if (!m_disposed)
        emit changed();
}

// Stores the phase without emitting `changed`, so a caller can alter several fields and then call
// `notify` once for all of them.
void GazeboCallController::setPhase(GazeboCallPhase phase)
{
    m_phase = phase;
}

bool GazeboCallController::isJoinCurrent(quint64 generation) const
{
    return !m_disposed && m_fence.isCurrent(generation);
}

// Stricter than `isJoinCurrent`: the pointer comparison also rejects a room that was let go or
// replaced while the generation stayed the same. A null room is never current.
bool GazeboCallController::isRoomCurrent(const GazeboMediaRoom *room, quint64 generation) const
{
    return room && isJoinCurrent(generation) && m_room.get() == room;
}

// The selection hides the call's own gazebo. The result refers to a member, so it changes when
// that member does; copy it before a wait or before assigning the selection, as `joinSelected`
// does.
const std::optional<Gazebo> &GazeboCallController::shownGazebo() const
{
    return m_selectedGazebo ? m_selectedGazebo : m_gazebo;
}

std::optional<Duration> GazeboCallController::connectedDuration() const
{
    if (!m_connectedAt)
        return std::nullopt;
    // A clock that was set back would give a negative span, which is shown as zero.
    const Duration elapsed = m_clock.now() - *m_connectedAt;
    return elapsed < Duration::zero() ? Duration::zero() : elapsed;
}

QList<GazeboCallParticipant> GazeboCallController::participants() const
{
    if (!m_optimisticParticipants)
        return m_roomParticipants;
    const QList<GazeboCallParticipant> &presence = *m_optimisticParticipants;
    // The room rows belong to the call's gazebo, so they must not be mixed into the list of a
    // different selected one.
    if (m_selectedGazebo && (!m_gazebo || m_selectedGazebo->id != m_gazebo->id))
        return presence;

    // Each person at their presence position as their live row; people only in the room
    // follow in the room's order. Of several room rows with one identity the last counts.
    // One hash lookup per row: the room rows are marked as they are placed instead of being
    // looked up again (this runs on every read of the call pane).
    const QList<GazeboCallParticipant> &room = m_roomParticipants;
    const qsizetype roomSize = room.size();
    enum : char { kSkipped, kLeft, kPlaced };
    std::vector<char> roomState(std::size_t(roomSize), kSkipped);
    // Identity -> 1 + the index of its last room row (0: just made by the lookup).
    QHash<QStringView, qsizetype> index;
    // The keys are views into the identity strings of `m_roomParticipants`, which must stay
    // unchanged while this index lives.
    index.reserve(roomSize);
    // Walking backwards makes the last row of an identity claim the slot; earlier ones stay
    // kSkipped. With room rows A1, C, A2 the index holds A -> 3 and C -> 2, and A1 is skipped.
    // Presence rows A, B then give A2, B, and the final loop adds C.
    for (qsizetype i = roomSize - 1; i >= 0; --i) {
        qsizetype &slot = index[QStringView(room[i].identity)];
        if (slot == 0) {
            slot = i + 1;
            roomState[std::size_t(i)] = kLeft;
        }
    }
    QList<GazeboCallParticipant> merged;
    merged.reserve(presence.size() + roomSize);
    for (const GazeboCallParticipant &row : presence) {
        const auto found = index.constFind(QStringView(row.identity));
        const qsizetype at = found == index.constEnd() ? -1 : *found - 1;
        char *state = at < 0 ? nullptr : &roomState[std::size_t(at)];
        // A room row is placed once. A second presence row with the same identity finds it kPlaced
        // and is appended as it stands, so duplicates in the presence list are kept.
        if (state && *state == kLeft) {
            merged.append(room[at]);
            *state = kPlaced;
        } else {
            merged.append(row);
        }
    }
    for (qsizetype i = 0; i < roomSize; ++i) {
        if (roomState[std::size_t(i)] == kLeft)
            merged.append(room[i]);
    }
    return merged;
}

// The map keys are the names QML reads, so renaming one here breaks its readers without a compile
// error.
QVariantList GazeboCallController::participantRows() const
{
    QVariantList rows;
    for (const GazeboCallParticipant &row : participants()) {
        rows.append(QVariantMap{
            {QStringLiteral("identity"), row.identity},
            {QStringLiteral("displayName"), row.displayName},
            {QStringLiteral("speaking"), row.speaking},
            {QStringLiteral("isLocal"), row.isLocal},
            {QStringLiteral("muted"), row.muted},
            {QStringLiteral("connected"), row.connected},
        });
    }
    return rows;
}

// With a generation, the line is dropped unless that join is current at the time of the call;
// without one, only disposal and a missing sink stop it. The queued part tests disposal and the
// sink again, since both can change within the turn.
void GazeboCallController::report(const QString &line, std::optional<quint64> generation)
{
    if (m_disposed || !m_diagnostic)
        return;
    if (generation && !isJoinCurrent(*generation))
        return;
    QPointer self(this);
    QMetaObject::invokeMethod(
        this,
        [self, line] {
            if (!self || self->m_disposed || !self->m_diagnostic)
                return;
            try {
                self->m_diagnostic(line);
            } catch (...) {
                // A failing sink changes nothing of the call.
            }
        },
        Qt::QueuedConnection);
}

// --- selection -------------------------------------------------------------------------------

QCoro::Task<> GazeboCallController::select(Gazebo gazebo, QList<GazeboCallParticipant> participants)
{
    if (m_disposed)
        co_return;
    const std::optional<Gazebo> &shown = shownGazebo();
    // Selecting the gazebo already shown must not end its running call. A call that is leaving
    // does not count, so the selection then goes on and takes effect after the leave.
    if (shown && shown->id == gazebo.id && quillora::isRunning(m_phase)
        && m_phase != GazeboCallPhase::leaving)
        co_return;
    // Taken before the wait so that the newest request wins: if one call takes 4 and waits for the
    // leave, and another takes 5 meanwhile, the first resumes, finds 5 and stops without touching
    // the selection.
    const qint64 selection = ++m_selectionGeneration;
    QPointer self(this);
    if (m_phase != GazeboCallPhase::idle) {
        co_await startLeave(GazeboLeaveReason::explicit_, false);
        if (!self)
            co_return;
    }
    if (m_disposed || m_selectionGeneration != selection)
        co_return;
    m_selectedGazebo = std::move(gazebo);
    m_optimisticParticipants = std::move(participants);
    notify();
}

void GazeboCallController::setLocalDisplayName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (m_disposed || trimmed == m_localDisplayName)
        return;
    m_localDisplayName = trimmed;
    // Without rows there is nothing to rename; the stored name is applied when
    // `adoptRoomParticipants` next receives some.
    if (m_roomParticipants.isEmpty())
        return;
    adoptRoomParticipants(m_roomParticipants);
    notify();
}

void GazeboCallController::adoptRoomParticipants(QList<GazeboCallParticipant> rows)
{
    if (!m_localDisplayName.isEmpty()) {
        for (GazeboCallParticipant &row : rows) {
            if (row.isLocal)
                row.displayName = m_localDisplayName;
        }
    }
    m_roomParticipants = std::move(rows);
}

QCoro::Task<> GazeboCallController::switchTo(Gazebo gazebo,
                                             QList<GazeboCallParticipant> optimisticParticipants)
{
    if (m_disposed)
        co_return;
    const std::optional<Gazebo> &shown = shownGazebo();
    if (shown && shown->id == gazebo.id && quillora::isRunning(m_phase)
        && m_phase != GazeboCallPhase::leaving)
        co_return;
    const qint64 selection = ++m_selectionGeneration;
    // Set ahead of the leave, so the pane shows the target at once, and ahead of
    // `updatePresenceParticipants`, which drops rows whose gazebo is not the one shown.
    m_selectedGazebo = gazebo;
    updatePresenceParticipants(gazebo.id, std::move(optimisticParticipants));
    notify();
    QPointer self(this);
    if (m_phase != GazeboCallPhase::idle) {
        co_await startLeave(GazeboLeaveReason::explicit_, false);
        if (!self)
            co_return;
    }
    if (m_disposed || m_selectionGeneration != selection)
        co_return;
    co_await join(std::move(gazebo), m_microphonePreferenceEnabled);
    // A newer selection made during the join owns `m_selectedGazebo`, so only the latest request
    // may clear it.
    if (!self || m_disposed || m_selectionGeneration != selection)
        co_return;
    // The call pane now follows the call's own gazebo.
    m_selectedGazebo.reset();
    notify();
}

QCoro::Task<> GazeboCallController::joinSelected()
{
    // A copy, because `switchTo` reassigns the selection this would otherwise refer to. Passing
    // the current rows keeps the list filled while joining.
    const std::optional<Gazebo> target = shownGazebo();
    if (!target)
        co_return;
    co_await switchTo(*target, participants());
}

QCoro::Task<> GazeboCallController::retry()
{
    // Works only from the failed phase, with the gazebo kept there, and joins directly, leaving
    // the selection and its generation as they are.
    if (m_phase != GazeboCallPhase::failed || !m_gazebo)
        co_return;
    co_await join(*m_gazebo, m_microphonePreferenceEnabled);
}

void GazeboCallController::clearSelection()
{
    if (m_disposed || m_phase != GazeboCallPhase::idle)
        return;
    // Also cancels a `select` or `switchTo` still waiting, which finds its number outdated when it
    // resumes.
    ++m_selectionGeneration;
    m_selectedGazebo.reset();
    m_optimisticParticipants.reset();
    notify();
}

void GazeboCallController::updatePresenceParticipants(const QString &gazeboId,
                                                      QList<GazeboCallParticipant> participants)
{
    if (m_disposed)
        return;
    const std::optional<Gazebo> &shown = shownGazebo();
    // Presence that arrives late for a gazebo no longer shown is dropped, so it cannot replace the
    // rows of the current one.
    if (!shown || shown->id != gazeboId)
        return;
    m_optimisticParticipants = std::move(participants);
    notify();
}

// --- dispose ---------------------------------------------------------------------------------

void GazeboCallController::dispose()
{
    if (m_disposed)
        return;
    // Done here because the destructor skips it once `m_disposed` is set.
    m_foregroundService.setActionHandler({});
    clearInvitationAdmissions();
    // Quiet first, so that the leave below tells nobody anything.
    m_disposed = true;
    // The leave is started but not awaited; an owner that needs the teardown finished waits on
    // `leaveSettled`.
    if (m_phase != GazeboCallPhase::idle)
        spawn(leave(GazeboLeaveReason::disposed), "leave the call at dispose");
    m_selectedGazebo.reset();
    m_optimisticParticipants.reset();
    m_reconnectWatchdog.cancel();
    m_screenSharePendingTimer.cancel();
    m_audioLevel->dispose();
    // Drops every receiver of `changed`, whatever object it belongs to.
    disconnect(this, &GazeboCallController::changed, nullptr, nullptr);
}

} // namespace quillora

#include "moc_gazebo_call_controller.cpp"
