/*
 * Runs microphone frames through WebRTC's audio processing module and gives it the played audio as
 * the echo reference. The constructor creates the module only when an option asks for processing;
 * without it both methods return at once and captured audio stays as it is. processCapture() works
 * on one whole frame in place, while analyzePlayed() collects pieces of any length in m_played and
 * passes on whole frames. The mutex guards both the module and m_played.
 */
#include "features/gazebos/call/media/gst/voice_processor.h"

#include "features/gazebos/call/media/audio_io.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>

namespace quillora {

namespace {

// Makes a full mono frame from the samples: a shorter input is padded with silence and a longer
// one is cut.
void fill(webrtc::AudioFrame &frame, std::span<const int16_t> samples)
{
    frame.sample_rate_hz_ = kCallSampleRate;
    frame.num_channels_ = 1;
    frame.samples_per_channel_ = kCallFrameSamples;
    const size_t count = std::min<size_t>(samples.size(), kCallFrameSamples);
    std::copy_n(samples.begin(), count, frame.data_);
    std::fill(frame.data_ + count, frame.data_ + kCallFrameSamples, int16_t(0));
}

} // namespace

VoiceProcessor::VoiceProcessor(const AudioCaptureOptions &options)
{
    // Voice isolation has no processing of its own here; either option turns on the same noise
    // suppressor.
    const bool noise = options.noiseSuppression || options.voiceIsolation;
    if (!options.echoCancellation && !noise && !options.autoGainControl
        && !options.highPassFilter)
        return;
    webrtc::Config config;
    // The played audio reaches the module through a queue of unknown depth: let it find the
    // echo's delay itself.
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    // The config takes ownership of both objects created with new.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    m_module.reset(webrtc::AudioProcessing::Create(config));
    m_module->high_pass_filter()->Enable(options.highPassFilter);
    m_echoCancellation = options.echoCancellation;
    if (m_echoCancellation) {
        // With drift compensation on, the module would expect a drift value before each captured
        // frame.
        m_module->echo_cancellation()->enable_drift_compensation(false);
        m_module->echo_cancellation()->set_suppression_level(
            webrtc::EchoCancellation::kHighSuppression);
        m_module->echo_cancellation()->Enable(true);
    }
    if (noise) {
        m_module->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
        m_module->noise_suppression()->Enable(true);
    }
    if (options.autoGainControl) {
        // This mode works on the samples alone, so no microphone level has to be reported for each
        // frame.
        m_module->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital);
        m_module->gain_control()->Enable(true);
    }
}

// Defined here because the header only forward-declares the module, and unique_ptr needs the full
// type to delete it.
VoiceProcessor::~VoiceProcessor() = default;

void VoiceProcessor::processCapture(std::span<int16_t> frame)
{
    if (!m_module || frame.size() != size_t(kCallFrameSamples))
        return;
    webrtc::AudioFrame audio;
    fill(audio, frame);
    std::lock_guard lock(m_mutex);
    // The module forgets the delay after each frame and, with echo cancellation on, reports an
    // error if it is not set again. Zero is enough, as the delay-agnostic mode estimates the real
    // one.
    if (m_echoCancellation)
        m_module->set_stream_delay_ms(0);
    // On an error the caller's frame keeps its captured samples.
    if (m_module->ProcessStream(&audio) == webrtc::AudioProcessing::kNoError)
        std::copy_n(audio.data_, kCallFrameSamples, frame.begin());
}

void VoiceProcessor::analyzePlayed(std::span<const int16_t> frame)
{
    // Both members are set only in the constructor, so they can be read before taking the lock.
    if (!m_module || !m_echoCancellation)
        return;
    webrtc::AudioFrame audio;
    std::lock_guard lock(m_mutex);
    // The played audio comes in pieces of any length: the module takes it 10 ms at a time.
    m_played.insert(m_played.end(), frame.begin(), frame.end());
    size_t offset = 0;
    // With 480 samples a frame, 300 held over plus 1000 new ones make 1300: two frames go to the
    // module and 340 samples wait for the next call.
    for (; offset + kCallFrameSamples <= m_played.size(); offset += kCallFrameSamples) {
        fill(audio, std::span<const int16_t>(m_played).subspan(offset, kCallFrameSamples));
        m_module->ProcessReverseStream(&audio);
    }
    m_played.erase(m_played.begin(), m_played.begin() + std::ptrdiff_t(offset));
}

} // namespace quillora
