#pragma once
// A generated voice-like tone as a microphone: a tone around `pitchHz` whose pitch wanders a few
// percent and whose loudness rises and falls in syllables (noise suppression fades a steady
// tone), in 10 ms frames paced in real time on a thread of its own. The demo's microphone where
// the machine has none, and the talking side of the media tests.

#include "features/gazebos/call/media/audio_io.h"

#include <atomic>
#include <thread>

namespace quillora {

class GeneratedVoiceSource final : public AudioCaptureSource {
public:
    explicit GeneratedVoiceSource(double pitchHz, double amplitude = 0.3);
    ~GeneratedVoiceSource() override;
    void start(FrameCallback onFrame) override;
    void stop() override;
    // Silent frames go on at the same pace while set.
    void setSilent(bool silent) { m_silent = silent; }

private:
    double m_pitch;
    double m_amplitude;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_silent{false};
    std::thread m_thread;
};

} // namespace quillora
