/*
 * Formats the time since a start instant and renews that text on a one-second timer. Setting a
 * start arms the timer, clearing it cancels the timer, and both paths go through the same
 * recomputation.
 */
#include "features/gazebos/presentation/gazebo_recording_ticker.h"

#include <chrono>

namespace quillora {

QString gazeboRecordingDuration(Instant now, Instant startedAt)
{
    using namespace std::chrono;
    // A start ahead of the clock counts as zero and reads "00:00".
    const Duration elapsed = std::max(now - startedAt, Duration::zero());
    const qint64 totalSeconds = duration_cast<seconds>(elapsed).count();
    const qint64 hours = totalSeconds / 3600;
    // 3725 seconds give 1 hour, 62 - 60 = 2 minutes and 5 seconds, so "1:02:05".
    const qint64 minutes = totalSeconds / 60 - hours * 60;
    const qint64 secs = totalSeconds % 60;
    const auto twoDigits = [](qint64 value) { return QString::number(value).rightJustified(2, u'0'); };
    if (hours == 0)
        return twoDigits(minutes) + u':' + twoDigits(secs);
    return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(secs);
}

GazeboRecordingTicker::GazeboRecordingTicker(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
}

void GazeboRecordingTicker::setStartedAt(std::optional<Instant> startedAt)
{
    if (startedAt == m_startedAt)
        return;
    const bool wasRunning = running();
    m_startedAt = startedAt;
    // Moving from one start to another keeps the timer already running; only the text is
    // recomputed.
    if (m_startedAt && !m_tick.isActive())
        m_tick = m_clock.periodic(std::chrono::seconds(1), this, [this] { refresh(); });
    else if (!m_startedAt)
        m_tick.cancel();
    refresh();
    // Sent after the text is updated, so a listener reads the new duration too.
    if (running() != wasRunning)
        emit runningChanged();
}

void GazeboRecordingTicker::refresh()
{
    const QString next = m_startedAt ? gazeboRecordingDuration(m_clock.now(), *m_startedAt)
                                     : QString();
    if (next == m_duration)
        return;
    m_duration = next;
    emit durationChanged();
}

} // namespace quillora

#include "moc_gazebo_recording_ticker.cpp"
