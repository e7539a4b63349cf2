/*
 * Connects the call's audio and screen capture, its playback sink and its peer sessions. The one
 * playback sink is given to each session for received audio, and what it plays is passed back
 * through a callback to the voice processors of the microphones, as their echo reference. That
 * callback and the captures share a mutex-guarded list of weak references, so neither keeps the
 * other alive.
 */
#include "features/gazebos/call/media/gst/gst_media_engine.h"

#include "features/gazebos/call/media/gst/gst_audio_capture.h"
#include "features/gazebos/call/media/gst/gst_peer_session.h"
#include "features/gazebos/call/media/gst/gst_screen_capture.h"
#include "features/gazebos/call/media/gst/voice_processor.h"

#undef signals
#include <gst/gst.h>

#include <mutex>
#include <vector>
#include <stdexcept>

namespace quillora {

// The processors of the live captures, each fed what the sink plays. Shared with the sink's
// callback, which may run after the engine is gone.
struct GstMediaEngine::EchoReferences {
    std::mutex mutex;
    std::vector<std::weak_ptr<VoiceProcessor>> processors;

    void add(const std::shared_ptr<VoiceProcessor> &processor)
    {
        std::lock_guard lock(mutex);
        // Ended captures are not removed when they stop: their expired entries stay, skipped by
        // played(), until the next capture is added.
        std::erase_if(processors, [](const auto &weak) { return weak.expired(); });
        processors.push_back(processor);
    }
    void played(std::span<const int16_t> mixed)
    {
        std::lock_guard lock(mutex);
        for (const auto &weak : processors) {
            // The lock keeps the processor alive for the length of the call, even if its capture
            // is released meanwhile. The list's mutex is held too, so a slow analysis delays
            // add().
            if (const auto processor = weak.lock())
                processor->analyzePlayed(mixed);
        }
    }
};

GstMediaEngine::GstMediaEngine(AudioCaptureFactory captureFactory,
                               std::shared_ptr<AudioPlaybackSink> playback)
    : m_captureFactory(std::move(captureFactory)),
      m_echoReferences(std::make_shared<EchoReferences>()), m_playback(std::move(playback))
{
    ensureInitialised();
    if (m_playback) {
        // Held weakly because the sink is shared and may outlive the engine; a strong reference in
        // its callback would keep the list alive as well.
        std::weak_ptr<EchoReferences> references = m_echoReferences;
        m_playback->setPlayedCallback([references](std::span<const int16_t> mixed) {
            if (const auto live = references.lock())
                live->played(mixed);
        });
    }
}

GstMediaEngine::~GstMediaEngine()
{
    if (m_playback)
        m_playback->setPlayedCallback({});
}

void GstMediaEngine::ensureInitialised()
{
    static std::once_flag once;
    // Callers arriving at the same time wait until the first has finished gst_init.
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

std::unique_ptr<MediaPeerSession>
GstMediaEngine::createSession(const QList<media::signal::ICEServer> &iceServers,
                              const MediaRoomOptions &options)
{
    return std::make_unique<GstPeerSession>(iceServers, options, m_playback);
}

QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
GstMediaEngine::captureAudio(AudioCaptureOptions options)
{
    std::unique_ptr<AudioCaptureSource> source = m_captureFactory(options.deviceId);
    if (!source)
        throw std::runtime_error("no audio input to capture from");
    auto processor = std::make_shared<VoiceProcessor>(options);
    // An inactive processor still goes to the capture but gets no echo reference.
    if (processor->active())
        m_echoReferences->add(processor);
    auto capture = std::make_unique<GstAudioCapture>(std::move(source), std::move(processor),
                                                     m_captureFactory);
    // If this throws, no track is made, the exception reaches whoever awaits the task, and the
    // processor's entry expires with the capture.
    capture->start();
    co_return std::make_shared<WebRtcLocalTrack>(MediaTrackKind::audio,
                                                 MediaTrackSource::microphone,
                                                 std::move(capture));
}

void GstMediaEngine::switchAudioOutput(const std::optional<QString> &deviceId)
{
    if (m_playback)
        m_playback->switchOutput(deviceId);
}

void GstMediaEngine::setPlaybackVolume(double volume)
{
    if (m_playback)
        m_playback->setVolume(volume);
}

QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
GstMediaEngine::captureScreen(ScreenShareCaptureOptions options)
{
    auto capture = std::make_unique<GstScreenCapture>(std::move(options), m_x11Display);
    capture->start();
    // Taken before `capture` is moved into the track, which leaves the pointer null.
    auto preview = capture->preview();
    co_return std::make_shared<WebRtcLocalTrack>(MediaTrackKind::video,
                                                 MediaTrackSource::screenShareVideo,
                                                 std::move(capture), std::move(preview));
}

} // namespace quillora
