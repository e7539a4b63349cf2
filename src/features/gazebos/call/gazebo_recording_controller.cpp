/*
 * Turns call changes and timer ticks into recording queries and keeps the last answer for the
 * properties. Both paths end in refreshFor, which compares its generation with the current one
 * after the wait, so an answer overtaken by a call change or by clear is dropped. Disposal is
 * final, while clear lets the next change of a live call start over.
 */
#include "features/gazebos/call/gazebo_recording_controller.h"

#include "core/async/spawn.h"
#include "core/util/programming_error.h"
#include "features/gazebos/call/gazebo_call_controller.h"

#include <QPointer>

namespace quillora {

GazeboRecordingController::GazeboRecordingController(GazeboCallController &call, Query query,
                                                     Clock &clock, QObject *parent)
    : GazeboRecordingSource(parent), m_call(call), m_query(std::move(query)), m_clock(clock)
{
    m_callSubscription = connect(&m_call, &GazeboCallController::changed, this,
                                 [this] { callChanged(); });
    // The subscription reports later changes only; a call that is already live is picked up here.
    callChanged();
}

GazeboRecordingController::~GazeboRecordingController()
{
    dispose();
}

void GazeboRecordingController::notify()
{
    if (!m_disposed)
        emit changed();
}

void GazeboRecordingController::callChanged()
{
    if (m_disposed)
        return;
    const GazeboCallPhase phase = m_call.phase();
    const std::optional<QString> id =
        m_call.gazebo() ? std::optional(m_call.gazebo()->id) : std::nullopt;
    const bool live = phase == GazeboCallPhase::connected || phase == GazeboCallPhase::reconnecting;
    if (!live) {
        // Without this check each change outside a live call would emit changed again.
        if (m_gazeboId || m_isRecording || m_isRefreshing)
            clear();
        return;
    }
    if (id == m_gazeboId && phase != GazeboCallPhase::reconnecting)
        return;
    const bool differs = id != m_gazeboId;
    m_gazeboId = id;
    startPolling();
    if (differs) {
        m_isRecording = false;
        m_startedAt.reset();
    }
    // With query 4 in flight, a reconnecting change makes this 5; answer 4 then returns without
    // touching m_isRefreshing, which by now belongs to query 5.
    const quint64 generation = ++m_generation;
    if (!id) {
        m_isRefreshing = false;
        notify();
        return;
    }
    spawn(refreshFor(*id, generation), "ask whether the call is recorded");
}

QCoro::Task<> GazeboRecordingController::refreshFor(QString gazeboId, quint64 generation)
{
    m_isRefreshing = true;
    notify();
    QPointer self(this);
    std::optional<GazeboActiveRecordingState> state;
    try {
        // The local copy keeps the callable alive during the wait, even if the controller is
        // destroyed meanwhile.
        const Query query = m_query;
        state = co_await query(gazeboId);
    } catch (...) {
        rethrowIfProgrammingError();
        // Unknown: the last known state of this gazebo stands until the next answer.
    }
    if (!self || m_disposed || generation != m_generation)
        co_return;
    if (state && m_gazeboId == gazeboId) {
        m_isRecording = state->isAffirmative();
        m_startedAt = m_isRecording ? state->startedAt : std::nullopt;
    }
    m_isRefreshing = false;
    notify();
}

void GazeboRecordingController::startPolling()
{
    if (m_pollTimer.isActive())
        return;
    m_pollTimer = m_clock.periodic(kPollInterval, this, [this] {
        if (!m_disposed && !m_isRefreshing && m_gazeboId)
            spawn(refresh(), "poll the call's recording");
    });
}

QCoro::Task<> GazeboRecordingController::refresh()
{
    if (m_disposed || !m_gazeboId)
        co_return;
    // Keeps the current generation, so a query already in flight stays valid.
    co_await refreshFor(*m_gazeboId, m_generation);
}

void GazeboRecordingController::clear()
{
    if (m_disposed)
        return;
    m_pollTimer.cancel();
    m_gazeboId.reset();
    ++m_generation;
    m_isRecording = false;
    m_startedAt.reset();
    m_isRefreshing = false;
    notify();
}

void GazeboRecordingController::dispose()
{
    if (m_disposed)
        return;
    // Set first, so a query that resumes later changes nothing.
    m_disposed = true;
    m_pollTimer.cancel();
    disconnect(m_callSubscription);
    disconnect(this, &GazeboRecordingController::changed, nullptr, nullptr);
}

} // namespace quillora

#include "moc_gazebo_recording_controller.cpp"
