#pragma once
// The elapsed time of a running recording, as the recording mark shows it, repainted every
// second. The text is always computed from the clock and the start, never counted, so a late or
// skipped tick never drifts it.
//
//     GazeboRecordingTicker ticker(clock);
//     ticker.setStartedAt(session.startedAt);   // "07:05", then "07:06" a second later
//     ticker.setStartedAt(std::nullopt);        // stops ticking; ""

#include "core/time/clock.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

// now − startedAt, never negative: "mm:ss" below an hour, "h:mm:ss" from one hour on (hours
// unpadded).
QString gazeboRecordingDuration(Instant now, Instant startedAt);

class GazeboRecordingTicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit GazeboRecordingTicker(Clock &clock, QObject *parent = nullptr);

    void setStartedAt(std::optional<Instant> startedAt);
    const std::optional<Instant> &startedAt() const { return m_startedAt; }
    // Empty without a start.
    QString duration() const { return m_duration; }
    bool running() const { return m_startedAt.has_value(); }

signals:
    void durationChanged();
    void runningChanged();

private:
    void refresh();

    Clock &m_clock;
    std::optional<Instant> m_startedAt;
    QString m_duration;
    Timer m_tick;
};

} // namespace quillora
