#pragma once
// A generated voice-like tone as the microphone, and a playback sink that measures what it is
// given, for the media tests.
//
// - ToneCaptureSource: the product's GeneratedVoiceSource, a voice-like tone around a pitch.
// - MeasuringPlaybackSink: the energy of what it was given at chosen frequencies over the
//   last 200 ms (Goertzel), the number of samples played, and the tracks that ended. Like a
//   real output it plays on in real time: audio that arrived longer ago than the window is
//   silence, so a sender that stops sending is heard as silent.

#include "features/gazebos/call/media/audio_io.h"
#include "features/gazebos/call/media/generated_voice_source.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <deque>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillora::test {

// The talking side: the product's generated voice.
using ToneCaptureSource = GeneratedVoiceSource;

class MeasuringPlaybackSink final : public AudioPlaybackSink {
public:
    void write(const QString &trackSid, std::span<const int16_t> samples) override;
    void trackEnded(const QString &trackSid) override;

    // What played in the last 200 ms of every track together (tracks appended in turn),
    // newest last; less, or nothing, when less arrived in that time.
    std::vector<int16_t> recent() const;
    // The relative power (0..1) at `hz` in `samples`, or in `recent()`.
    static double powerAt(std::span<const int16_t> samples, double hz);
    double powerAt(double hz) const { return powerAt(recent(), hz); }
    qint64 samplesPlayed() const;
    QStringList endedTracks() const;

private:
    struct Piece {
        std::chrono::steady_clock::time_point at;
        std::vector<int16_t> samples;
    };
    mutable std::mutex m_mutex;
    std::deque<Piece> m_pieces; // what arrived in the last 200 ms of samples, newest last
    size_t m_kept = 0;
    qint64 m_played = 0;
    QStringList m_ended;
};

// Outputs that each measure what they play: the received audio goes to the one switched to
// last (the default output, "", at first).
class MeasuredOutputs final : public AudioPlaybackSink {
public:
    MeasuredOutputs();
    void write(const QString &trackSid, std::span<const int16_t> samples) override;
    void trackEnded(const QString &trackSid) override;
    void switchOutput(const std::optional<QString> &deviceId) override;

    // The output of `deviceId` ("" for the default), made on first use.
    std::shared_ptr<MeasuringPlaybackSink> output(const QString &deviceId);

private:
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<MeasuringPlaybackSink>> m_outputs;
    std::shared_ptr<MeasuringPlaybackSink> m_current;
};

} // namespace quillora::test
