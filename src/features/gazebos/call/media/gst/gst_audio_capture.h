#pragma once
// The capture of a local audio track: frames of an AudioCaptureSource, processed by its
// VoiceProcessor, measured for the sender level, and pushed into the publisher's appsrc
// elements that are attached. Muting stops the source itself (the microphone is released, so
// the system shows it unused) and the sender pauses: nothing reaches the encoder until the
// source starts again on unmuting.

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
    // `sources` makes the source of another input when the capture moves to it.
    GstAudioCapture(std::unique_ptr<AudioCaptureSource> source,
                    std::shared_ptr<VoiceProcessor> processor, AudioCaptureFactory sources = {});
    ~GstAudioCapture() override;

    // Starts the source; throws when it cannot start.
    void start();

    void stop() override;
    void setMuted(bool muted) override;
    std::optional<double> level() const override;
    void switchInput(const std::optional<QString> &deviceId) override;

private:
    void onFrame(std::span<const int16_t> frame);
    void startSource();

    // Starting, stopping and muting come from the UI thread; frames from the source's own.
    std::mutex m_control;
    bool m_sourceRunning = false;
    AudioCaptureFactory m_sources;
    std::unique_ptr<AudioCaptureSource> m_source;
    std::shared_ptr<VoiceProcessor> m_processor;
    std::vector<int16_t> m_frame; // the frame being processed, on the source's thread
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<double> m_level{-1.0};
};

} // namespace quillora
