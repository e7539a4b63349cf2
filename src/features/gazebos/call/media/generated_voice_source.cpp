/*
 * Synthesises microphone audio: each pass of the loop fills a frame, hands it to the callback
 * given to `start`, and sleeps until the next one is due. An atomic flag ties `start`, the loop
 * and `stop` together, so a repeated start or stop does nothing. `stop` joins the thread and so
 * must not be called from the callback.
 */
#include "features/gazebos/call/media/generated_voice_source.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillora {

GeneratedVoiceSource::GeneratedVoiceSource(double pitchHz, double amplitude)
    : m_pitch(pitchHz), m_amplitude(amplitude)
{
}

GeneratedVoiceSource::~GeneratedVoiceSource()
{
    stop();
}

void GeneratedVoiceSource::start(FrameCallback onFrame)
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
                // The phase is summed step by step because the pitch moves (200 Hz swings between
                // 194 and 206); pitch times time would make it jump.
                phase += 2 * std::numbers::pi * pitch / kCallSampleRate;
                const double value = m_silent ? 0.0 : m_amplitude * syllable * std::sin(phase);
                sample = int16_t(std::lround(value * 32767.0));
            }
            onFrame(frame);
            // The due time advances from the last one, not from now, so time spent in the callback
            // does not add up to drift.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
}

void GeneratedVoiceSource::stop()
{
    if (!m_running.exchange(false))
        return;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace quillora
