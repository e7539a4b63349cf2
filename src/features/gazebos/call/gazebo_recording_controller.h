#pragma once
// Whether the gazebo of the running call is being recorded, and since when.
//
// It follows the call controller: while the call is connected or reconnecting it follows the
// call's gazebo and asks the server every 2 seconds (one request at a time: the next starts at
// the first tick after the previous answer); in any other phase it forgets. A newly followed
// gazebo starts as not recording; while reconnecting every change of the call asks again and
// makes the older answers stale. Answers count only for the generation and the gazebo they were
// asked for.
//
// A failed query (a lost session included) keeps the last known state of the followed gazebo:
// the people in the call are not told they are unrecorded while a recording may still run.
// The next tick asks again.

#include "core/time/clock.h"
#include "features/gazebos/domain/gazebo_recording_session.h"
#include "features/gazebos/domain/gazebo_recording_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class GazeboCallController;

class GazeboRecordingController : public GazeboRecordingSource {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(QDateTime startedAt READ startedAtTime NOTIFY changed)
public:
    using Query = std::function<QCoro::Task<GazeboActiveRecordingState>(QString gazeboId)>;

    static constexpr Duration kPollInterval = std::chrono::seconds(2);

    // The call and the clock must outlive the controller. Evaluates the call at once.
    GazeboRecordingController(GazeboCallController &call, Query query, Clock &clock,
                              QObject *parent = nullptr);
    ~GazeboRecordingController() override;

    bool isRecording() const { return m_isRecording; }
    const std::optional<Instant> &startedAt() const { return m_startedAt; }
    bool isRefreshing() const { return m_isRefreshing; }
    const std::optional<QString> &followedGazeboId() const { return m_gazeboId; }
    QDateTime startedAtTime() const
    {
        return m_startedAt ? m_startedAt->toDateTime() : QDateTime();
    }
    // What the recording mark reads.
    bool recordingActive() const override { return m_isRecording; }
    std::optional<Instant> recordingStartedAt() const override { return m_startedAt; }

    // Asks again now for the followed gazebo (nothing when none is followed).
    QCoro::Task<> refresh();
    // Stops polling and forgets.
    void clear();
    void dispose();

private:
    void callChanged();
    QCoro::Task<> refreshFor(QString gazeboId, quint64 generation);
    void startPolling();
    void notify();

    GazeboCallController &m_call;
    Query m_query;
    Clock &m_clock;
    QMetaObject::Connection m_callSubscription;
    Timer m_pollTimer;
    std::optional<QString> m_gazeboId;
    bool m_isRecording = false;
    std::optional<Instant> m_startedAt;
    bool m_isRefreshing = false;
    bool m_disposed = false;
    quint64 m_generation = 0;
};

} // namespace quillora
