#pragma once
// The recording mark of the call screen: shown while the recording source reports an active
// recording with a known start, with the elapsed time ticking every second. Without a source
// (no recording controller yet) it shows nothing.

#include "features/gazebos/presentation/gazebo_recording_ticker.h"

#include <QObject>
#include <QPointer>

namespace quillora {

class GazeboRecordingSource;

class GazeboRecordingIndicatorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString duration READ duration NOTIFY changed)
public:
    // `source` may be null; `clock` must outlive the model.
    GazeboRecordingIndicatorModel(GazeboRecordingSource *source, Clock &clock,
                                  QObject *parent = nullptr);

    bool shown() const { return m_ticker.running(); }
    QString duration() const { return m_ticker.duration(); }

signals:
    void changed();

private:
    void follow();

    QPointer<GazeboRecordingSource> m_source;
    GazeboRecordingTicker m_ticker;
};

} // namespace quillora
