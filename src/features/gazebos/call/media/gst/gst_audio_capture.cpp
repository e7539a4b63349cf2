#include "features/gazebos/call/media/gst/gst_audio_capture.h"

#include "features/gazebos/call/media/gst/voice_processor.h"

#undef signals
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <vector>

namespace quillora {

GstAudioCapture::GstAudioCapture(std::unique_ptr<AudioCaptureSource> source,
                                 std::shared_ptr<VoiceProcessor> processor)
    : m_source(std::move(source)), m_processor(std::move(processor))
{
}

GstAudioCapture::~GstAudioCapture()
{
    stop();
}

void GstAudioCapture::start()
{
    m_source->start([this](std::span<const int16_t> frame) { onFrame(frame); });
}

void GstAudioCapture::stop()
{
    if (m_stopped.exchange(true))
        return;
    m_source->stop();
}

void GstAudioCapture::setMuted(bool muted)
{
    m_muted = muted;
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
    if (m_stopped || captured.empty())
        return;
    m_frame.assign(captured.begin(), captured.end());
    if (m_processor)
        m_processor->processCapture(m_frame);
    const std::span<const int16_t> frame(m_frame);
    const bool muted = m_muted;
    double sum = 0.0;
    for (const int16_t sample : frame)
        sum += double(sample) * double(sample);
    const double rms = std::sqrt(sum / double(frame.size())) / 32768.0;
    m_level = muted ? 0.0 : std::min(1.0, rms * std::sqrt(2.0));

    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, frame.size_bytes(), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    if (muted)
        std::fill_n(map.data, map.size, 0);
    else
        std::memcpy(map.data, frame.data(), frame.size_bytes());
    gst_buffer_unmap(buffer, &map);
    push(buffer, nullptr);
    gst_buffer_unref(buffer);
}

} // namespace quillora
