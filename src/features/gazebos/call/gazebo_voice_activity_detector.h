#pragma once
// Whether the local person speaks, from the microphone level sampled every 75 ms, with a
// learned noise floor and hysteresis so the speaking mark does not flicker.
//
// The first 450 ms after a reset only learn the background (weight 0.35) and never report
// speaking. Afterwards a sample is voiced at or above the start threshold (floor + 0.018, at
// least 0.025) while silent, or the continue threshold (floor + 0.008, at least 0.015) while
// speaking; speaking lasts 260 ms past the last voiced sample; the floor learns slowly (weight
// 0.04) and only in silence. A learned sample counts at most 0.04, so the floor never passes it.
// Pure: the caller passes the sample's time (from its Clock).

#include "core/time/instant.h"

#include <optional>

namespace quillora {

class GazeboVoiceActivityDetector {
public:
    static constexpr Duration kWarmUp = std::chrono::milliseconds(450);
    static constexpr Duration kHangOver = std::chrono::milliseconds(260);
    static constexpr double kWarmUpWeight = 0.35;
    static constexpr double kQuietWeight = 0.04;
    static constexpr double kLearnCap = 0.04;

    // Feeds one level (clamped to 0..1) taken at `time`; whether the person speaks now.
    bool sample(Instant time, double level);
    void reset();

    double startThreshold() const;
    double continueThreshold() const;

    bool speaking() const { return m_speaking; }
    std::optional<double> noiseFloor() const { return m_noiseFloor; }

private:
    void learn(double level, double weight);

    std::optional<Instant> m_startedAt;
    std::optional<Instant> m_lastVoiceAt;
    std::optional<double> m_noiseFloor;
    bool m_speaking = false;
};

} // namespace quillora
