#include "audio_probes.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace quillora::test {

ToneCaptureSource::ToneCaptureSource(double pitchHz, double amplitude)
    : m_pitch(pitchHz), m_amplitude(amplitude)
{
}

ToneCaptureSource::~ToneCaptureSource()
{
    stop();
}

void ToneCaptureSource::start(FrameCallback onFrame)
{
    if (m_running.exchange(true))
        return;
    m_thread = std::thread([this, onFrame = std::move(onFrame)] {
        std::vector<int16_t> frame(kCallFrameSamples);
        double phase = 0.0;
        qint64 n = 0;
        auto next = std::chrono::steady_clock::now();
        while (m_running) {
            for (int16_t &sample : frame) {
                const double t = double(n++) / kCallSampleRate;
                const double pitch = m_pitch * (1.0 + 0.03 * std::sin(2 * std::numbers::pi * 3 * t));
                const double syllable = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 4 * t);
                phase += 2 * std::numbers::pi * pitch / kCallSampleRate;
                const double value = m_silent ? 0.0 : m_amplitude * syllable * std::sin(phase);
                sample = int16_t(std::lround(value * 32767.0));
            }
            onFrame(frame);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
}

void ToneCaptureSource::stop()
{
    if (!m_running.exchange(false))
        return;
    if (m_thread.joinable())
        m_thread.join();
}

void MeasuringPlaybackSink::write(const QString &, std::span<const int16_t> samples)
{
    std::lock_guard lock(m_mutex);
    m_recent.insert(m_recent.end(), samples.begin(), samples.end());
    constexpr size_t keep = kCallSampleRate / 5;
    if (m_recent.size() > keep)
        m_recent.erase(m_recent.begin(), m_recent.end() - keep);
    m_played += qint64(samples.size());
}

void MeasuringPlaybackSink::trackEnded(const QString &) {}

double MeasuringPlaybackSink::powerAt(double hz) const
{
    std::lock_guard lock(m_mutex);
    if (m_recent.empty())
        return 0.0;
    // Goertzel over a band a few percent wide (the tone's pitch wanders): the largest bin.
    double best = 0.0;
    for (double f = hz * 0.95; f <= hz * 1.05; f += hz * 0.01) {
        const double w = 2 * std::numbers::pi * f / kCallSampleRate;
        const double coefficient = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (const int16_t sample : m_recent) {
            const double s = double(sample) / 32768.0 + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        const double n = double(m_recent.size());
        best = std::max(best, 4 * power / (n * n));
    }
    return best;
}

qint64 MeasuringPlaybackSink::samplesPlayed() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

} // namespace quillora::test
