#pragma once
// A generated voice-like tone as the microphone, and a playback sink that measures what it is
// given, for the media tests.
//
// - ToneCaptureSource: a tone around `pitchHz` whose pitch wanders a few percent and whose
//   loudness rises and falls in syllables (noise suppression fades a steady tone), in 10 ms
//   frames paced in real time on a thread of its own.
// - MeasuringPlaybackSink: the energy of each received track at chosen frequencies over the
//   last 200 ms (Goertzel), and the number of samples played.

#include "features/gazebos/call/media/audio_io.h"

#include <QHash>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace quillora::test {

class ToneCaptureSource final : public AudioCaptureSource {
public:
    explicit ToneCaptureSource(double pitchHz, double amplitude = 0.3);
    ~ToneCaptureSource() override;
    void start(FrameCallback onFrame) override;
    void stop() override;
    void setSilent(bool silent) { m_silent = silent; }

private:
    double m_pitch;
    double m_amplitude;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_silent{false};
    std::thread m_thread;
};

class MeasuringPlaybackSink final : public AudioPlaybackSink {
public:
    void write(const QString &trackSid, std::span<const int16_t> samples) override;
    void trackEnded(const QString &trackSid) override;

    // The relative power (0..1) at `hz` in the last 200 ms of every track together.
    double powerAt(double hz) const;
    qint64 samplesPlayed() const;

private:
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_recent; // the last 200 ms, newest last (tracks appended in turn)
    qint64 m_played = 0;
};

} // namespace quillora::test
