#pragma once
// The capture of a local audio track: frames of an AudioCaptureSource, processed by its
// VoiceProcessor, measured for the sender level, and pushed into the publisher's appsrc
// elements that are attached. While muted it pushes silence, so the encoder's DTX sends
// almost nothing and the stream keeps its timing.

#include "features/gazebos/call/media/audio_io.h"
#include "features/gazebos/call/media/gst/gst_capture_feed.h"
#include "features/gazebos/call/media/webrtc_media_track.h"

#include <QList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quillora {

class VoiceProcessor;

class GstAudioCapture final : public LocalCapture, public GstCaptureFeed {
public:
    GstAudioCapture(std::unique_ptr<AudioCaptureSource> source,
                    std::shared_ptr<VoiceProcessor> processor);
    ~GstAudioCapture() override;

    // Starts the source; throws when it cannot start.
    void start();

    void stop() override;
    void setMuted(bool muted) override;
    std::optional<double> level() const override;

private:
    void onFrame(std::span<const int16_t> frame);

    std::unique_ptr<AudioCaptureSource> m_source;
    std::shared_ptr<VoiceProcessor> m_processor;
    std::vector<int16_t> m_frame; // the frame being processed, on the source's thread
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<double> m_level{-1.0};
};

} // namespace quillora
