/*
 * Reduces a recording source's state to one optional start instant and hands it to a ticker, whose
 * two signals both go out as this model's one change signal.
 */
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"

#include "features/gazebos/domain/gazebo_recording_source.h"

namespace quillora {

GazeboRecordingIndicatorModel::GazeboRecordingIndicatorModel(GazeboRecordingSource *source,
                                                             Clock &clock, QObject *parent)
    : QObject(parent), m_source(source), m_ticker(clock)
{
    connect(&m_ticker, &GazeboRecordingTicker::durationChanged, this,
            &GazeboRecordingIndicatorModel::changed);
    connect(&m_ticker, &GazeboRecordingTicker::runningChanged, this,
            &GazeboRecordingIndicatorModel::changed);
    if (source)
        connect(source, &GazeboRecordingSource::changed, this, &GazeboRecordingIndicatorModel::follow);
    // The source signals only later changes, so a recording already running when the model is made
    // is picked up here.
    follow();
}

void GazeboRecordingIndicatorModel::follow()
{
    const bool active = m_source && m_source->recordingActive();
    // Passing nullopt stops the ticker and empties its text, which hides the mark.
    m_ticker.setStartedAt(active ? m_source->recordingStartedAt() : std::nullopt);
}

} // namespace quillora

#include "moc_gazebo_recording_indicator_model.cpp"
