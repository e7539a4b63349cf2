#pragma once
// The microphone's audio processing on WebRTC's audio processing module: echo cancellation
// against the played audio (the reverse stream), noise suppression, automatic gain and the
// high-pass filter, each as the capture options ask. Frames are 10 ms, mono, 48 kHz.
//
// The capture side and the played side run on different threads; one lock keeps the module's
// calls apart.

#include "features/gazebos/call/media_room_options.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

namespace quillora {

class VoiceProcessor {
public:
    explicit VoiceProcessor(const AudioCaptureOptions &options);
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor &) = delete;
    VoiceProcessor &operator=(const VoiceProcessor &) = delete;

    // Whether any processing is switched on (otherwise frames pass unchanged).
    bool active() const { return m_module != nullptr; }
    // Processes one captured frame in place.
    void processCapture(std::span<int16_t> frame);
    // One frame of what is being played, as the echo canceller's reference.
    void analyzePlayed(std::span<const int16_t> frame);

private:
    std::mutex m_mutex;
    std::unique_ptr<webrtc::AudioProcessing> m_module;
    bool m_echoCancellation = false;
    std::vector<int16_t> m_played; // less than a frame of played audio, waiting for more
};

} // namespace quillora
