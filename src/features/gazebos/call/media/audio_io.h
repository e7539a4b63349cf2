#pragma once
// Where a call's audio comes from and goes to, so tests feed a generated tone and measure what
// is played, and the product uses Qt Multimedia's devices.
//
// - AudioCaptureSource delivers mono 16-bit frames of 10 ms at 48 kHz (480 samples) to the
//   callback given to `start`, on any thread, until `stop`.
// - AudioPlaybackSink takes the decoded audio of each received track (mono 16-bit, 48 kHz),
//   named by the server's track sid, from any thread; it mixes and plays it.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quillora {

constexpr int kCallSampleRate = 48000;
constexpr int kCallFrameSamples = 480; // 10 ms

class AudioCaptureSource {
public:
    using FrameCallback = std::function<void(std::span<const int16_t> frame)>;
    virtual ~AudioCaptureSource() = default;
    // Fails (throws) when the capture cannot start.
    virtual void start(FrameCallback onFrame) = 0;
    virtual void stop() = 0;
};

class AudioPlaybackSink {
public:
    using PlayedCallback = std::function<void(std::span<const int16_t> mixed)>;
    virtual ~AudioPlaybackSink() = default;
    virtual void write(const QString &trackSid, std::span<const int16_t> samples) = 0;
    virtual void trackEnded(const QString &trackSid) = 0;
    // Moves what plays to another output (none: the system's default), on the UI thread.
    virtual void switchOutput(const std::optional<QString> &deviceId) { Q_UNUSED(deviceId); }
    // The loudness of what plays, 0 (silent) to 1 (as received), on the UI thread.
    virtual void setVolume(double volume) { Q_UNUSED(volume); }
    // What the sink plays, mixed, as it hands it to the output (on the output's thread): the
    // echo canceller's reference. A sink that plays nothing audible never calls it.
    virtual void setPlayedCallback(PlayedCallback onPlayed) { Q_UNUSED(onPlayed); }
};

using AudioCaptureFactory =
    std::function<std::unique_ptr<AudioCaptureSource>(const std::optional<QString> &deviceId)>;

} // namespace quillora
