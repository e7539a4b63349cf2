/*
 * Runs one audio source at a time and turns its frames into buffers for the attached publishers.
 * Control calls serialise on `m_control` and decide whether the source runs; frames look only at
 * the atomic flags. The frame path must not take that lock, because a source's `stop` may wait for
 * its thread while the lock is held, as GeneratedVoiceSource does. Stopping is final: no later
 * start, unmute or switch revives the capture.
 */
#include "features/gazebos/call/media/gst/gst_audio_capture.h"

#include "features/gazebos/call/media/gst/voice_processor.h"

#undef signals
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace quillora {

GstAudioCapture::GstAudioCapture(std::unique_ptr<AudioCaptureSource> source,
                                 std::shared_ptr<VoiceProcessor> processor,
                                 AudioCaptureFactory sources)
    : m_sources(std::move(sources)), m_source(std::move(source)), m_processor(std::move(processor))
{
}

GstAudioCapture::~GstAudioCapture()
{
    stop();
}

void GstAudioCapture::start()
{
    std::lock_guard lock(m_control);
    startSource();
}

// Needs `m_control` held. While muted it quietly does nothing, and unmuting starts the source
// later. The running flag is set last, so a start that throws leaves it false.
void GstAudioCapture::startSource()
{
    if (m_sourceRunning || m_stopped || m_muted)
        return;
    m_source->start([this](std::span<const int16_t> frame) { onFrame(frame); });
    m_sourceRunning = true;
}

void GstAudioCapture::stop()
{
    std::lock_guard lock(m_control);
    if (m_stopped.exchange(true))
        return;
    if (m_sourceRunning)
        m_source->stop();
    m_sourceRunning = false;
}

void GstAudioCapture::setMuted(bool muted)
{
    std::lock_guard lock(m_control);
    if (m_muted.exchange(muted) == muted || m_stopped)
        return;
    if (muted) {
        // Once the source has stopped no frame is on its way: the sender stays paused.
        m_level = 0.0;
        if (m_sourceRunning)
            m_source->stop();
        m_sourceRunning = false;
        return;
    }
    // The muted flag is already cleared, as `startSource` refuses while it is set. After a
    // failure, muting and unmuting again or switching the input tries once more.
    try {
        startSource();
    } catch (const std::exception &) {
        // The input went away while muted: the track stays silent, as a lost device leaves it.
        m_level = 0.0;
    }
}

void GstAudioCapture::switchInput(const std::optional<QString> &deviceId)
{
    if (!m_sources)
        return;
    // Made before the old source is stopped, so a failure here leaves the capture running as it
    // was.
    std::unique_ptr<AudioCaptureSource> next = m_sources(deviceId);
    if (!next)
        throw std::runtime_error("no audio input to capture from");
    std::lock_guard lock(m_control);
    if (m_stopped)
        return;
    const bool wasRunning = m_sourceRunning;
    if (wasRunning)
        m_source->stop(); // one input at a time: the same device may not open twice
    m_sourceRunning = false;
    std::swap(m_source, next);
    try {
        startSource();
    } catch (...) {
        // The new input refuses: the capture stays on the one it had.
        std::swap(m_source, next);
        if (wasRunning)
            startSource();
        throw;
    }
}

std::optional<double> GstAudioCapture::level() const
{
    const double level = m_level.load();
    if (level < 0.0)
        return std::nullopt;
    return level;
}

void GstAudioCapture::onFrame(std::span<const int16_t> captured)
{
    if (m_stopped || m_muted || captured.empty())
        return;
    m_frame.assign(captured.begin(), captured.end());
    if (m_processor)
        m_processor->processCapture(m_frame);
    const std::span<const int16_t> frame(m_frame);
    double sum = 0.0;
    for (const int16_t sample : frame)
        sum += double(sample) * double(sample);
    // Scaled so that a full-scale sine reads 1: a sine peaking at 16384 has an RMS near 0.354 and
    // gives 0.5. A full-scale square wave would exceed 1 and is capped.
    const double rms = std::sqrt(sum / double(frame.size())) / 32768.0;
    m_level = std::min(1.0, rms * std::sqrt(2.0));

    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, frame.size_bytes(), nullptr);
    gst_buffer_fill(buffer, 0, frame.data(), frame.size_bytes());
    push(buffer, nullptr);
    gst_buffer_unref(buffer);
}

} // namespace quillora
