/*
 * Stores delivered audio with its arrival time and measures how strong a tone is in the latest
 * stretch of it. Writes and reads may come from different threads, so each sink guards its pieces,
 * counters and ended list with its own mutex. A routing sink in front keeps one measuring sink per
 * device id and passes audio to the current one, so what played before and after a switch is
 * measured apart.
 */
#include "audio_probes.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace quillora::test {

namespace {
constexpr size_t kWindowSamples = kCallSampleRate / 5; // 200 ms
// Audio older than this has been played out; the slack covers a late delivery of a busy machine.
constexpr auto kWindowTime = std::chrono::milliseconds(300);
} // namespace

void MeasuringPlaybackSink::write(const QString &, std::span<const int16_t> samples)
{
    std::lock_guard lock(m_mutex);
    m_pieces.push_back(Piece{std::chrono::steady_clock::now(),
                             std::vector<int16_t>(samples.begin(), samples.end())});
    m_kept += samples.size();
    // Drops the oldest piece only while the rest still fills a window: with pieces of a quarter
    // window, the fifth one pushes out the first and four stay. A lone piece is kept whatever its
    // size, so front() is valid on each turn.
    while (m_kept - m_pieces.front().samples.size() >= kWindowSamples) {
        m_kept -= m_pieces.front().samples.size();
        m_pieces.pop_front();
    }
    m_played += qint64(samples.size());
}

void MeasuringPlaybackSink::trackEnded(const QString &trackSid)
{
    std::lock_guard lock(m_mutex);
    m_ended.append(trackSid);
}

QStringList MeasuringPlaybackSink::endedTracks() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

std::vector<int16_t> MeasuringPlaybackSink::recent() const
{
    const auto since = std::chrono::steady_clock::now() - kWindowTime;
    std::lock_guard lock(m_mutex);
    std::vector<int16_t> samples;
    samples.reserve(m_kept);
    for (const Piece &piece : m_pieces) {
        if (piece.at >= since)
            samples.insert(samples.end(), piece.samples.begin(), piece.samples.end());
    }
    if (samples.size() > kWindowSamples)
        samples.erase(samples.begin(), samples.end() - std::ptrdiff_t(kWindowSamples));
    return samples;
}

double MeasuringPlaybackSink::powerAt(std::span<const int16_t> samples, double hz)
{
    if (samples.empty())
        return 0.0;
    // Goertzel over a band a few percent wide (the tone's pitch wanders): the largest bin.
    double best = 0.0;
    for (double f = hz * 0.95; f <= hz * 1.05; f += hz * 0.01) {
        const double w = 2 * std::numbers::pi * f / kCallSampleRate;
        const double coefficient = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (const int16_t sample : samples) {
            const double s = double(sample) / 32768.0 + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        const double n = double(samples.size());
        // This scaling gives the squared amplitude whatever the sample count: a full-scale sine on
        // the bin comes out near 1, one of half the amplitude near 0.25.
        best = std::max(best, 4 * power / (n * n));
    }
    return best;
}

qint64 MeasuringPlaybackSink::samplesPlayed() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

MeasuredOutputs::MeasuredOutputs() : m_current(output(QString())) {}

std::shared_ptr<MeasuringPlaybackSink> MeasuredOutputs::output(const QString &deviceId)
{
    std::lock_guard lock(m_mutex);
    auto &output = m_outputs[deviceId];
    if (!output)
        output = std::make_shared<MeasuringPlaybackSink>();
    return output;
}

void MeasuredOutputs::switchOutput(const std::optional<QString> &deviceId)
{
    // output() locks the same non-recursive mutex, so it must run before the lock below. No id and
    // an empty id both select the default output.
    const auto next = output(deviceId.value_or(QString()));
    std::lock_guard lock(m_mutex);
    m_current = next;
}

void MeasuredOutputs::write(const QString &trackSid, std::span<const int16_t> samples)
{
    // The copied pointer keeps the sink alive, and its write runs without holding up a switch.
    std::shared_ptr<MeasuringPlaybackSink> current;
    {
        std::lock_guard lock(m_mutex);
        current = m_current;
    }
    current->write(trackSid, samples);
}

void MeasuredOutputs::trackEnded(const QString &trackSid)
{
    std::lock_guard lock(m_mutex);
    for (const auto &output : std::as_const(m_outputs))
        output->trackEnded(trackSid);
}

} // namespace quillora::test
