/*
 * Turns a stream of level samples into a speaking flag: sample first trains a noise floor, then
 * compares the level with a threshold taken from that floor, and which threshold applies depends
 * on the previous answer.
 */
#include "features/gazebos/call/gazebo_voice_activity_detector.h"

#include <algorithm>

namespace quillora {

double GazeboVoiceActivityDetector::startThreshold() const
{
    return std::max(m_noiseFloor.value_or(0.0) + 0.018, 0.025);
}

double GazeboVoiceActivityDetector::continueThreshold() const
{
    return std::max(m_noiseFloor.value_or(0.0) + 0.008, 0.015);
}

void GazeboVoiceActivityDetector::reset()
{
    m_startedAt.reset();
    m_lastVoiceAt.reset();
    m_noiseFloor.reset();
    m_speaking = false;
}

void GazeboVoiceActivityDetector::learn(double level, double weight)
{
    const double capped = std::min(level, kLearnCap);
    // The first level becomes the floor outright; at weight 0.35, a floor of 0.010 and a level of
    // 0.020 then give 0.0135.
    m_noiseFloor = m_noiseFloor ? *m_noiseFloor * (1.0 - weight) + capped * weight : capped;
}

bool GazeboVoiceActivityDetector::sample(Instant time, double level)
{
    level = std::clamp(level, 0.0, 1.0);
    if (!m_startedAt)
        m_startedAt = time;
    if (time - *m_startedAt < kWarmUp) {
        learn(level, kWarmUpWeight);
        m_speaking = false;
        return false;
    }
    const double threshold = m_speaking ? continueThreshold() : startThreshold();
    const bool voiced = level >= threshold;
    if (voiced)
        m_lastVoiceAt = time;
    // With no voiced sample since the reset there is nothing to hold over, so silence stays
    // silence.
    m_speaking = voiced || (m_lastVoiceAt && time - *m_lastVoiceAt < kHangOver);
    if (!m_speaking)
        learn(level, kQuietWeight);
    return m_speaking;
}

} // namespace quillora
