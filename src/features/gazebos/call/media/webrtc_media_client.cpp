/*
 * Hands the same network, clock, hardware and engine to every room it creates, and turns capture
 * requests into engine calls. Rooms accept a null engine, whereas both track methods check for it
 * and throw.
 */
#include "features/gazebos/call/media/webrtc_media_client.h"

#include "features/gazebos/call/media/media_engine.h"
#include "features/gazebos/call/media/webrtc_media_room.h"

#include <stdexcept>

namespace quillora {

WebRtcMediaClient::WebRtcMediaClient(QNetworkAccessManager &network, Clock &clock,
                                     MediaHardware &hardware, MediaEngine *engine)
    : m_network(network), m_clock(clock), m_hardware(hardware), m_engine(engine)
{
}

std::unique_ptr<MediaClientRoom> WebRtcMediaClient::createRoom(const MediaRoomOptions &options)
{
    return std::make_unique<WebRtcMediaRoom>(options, m_network, m_clock, m_hardware, m_engine);
}

QCoro::Task<std::shared_ptr<MediaTrack>>
WebRtcMediaClient::createAudioTrack(AudioCaptureOptions options)
{
    // Thrown inside a coroutine, so the caller sees it when awaiting the task, not at the call.
    if (!m_engine)
        throw std::runtime_error("no media engine: the microphone cannot be captured");
    // A device named by the caller wins; otherwise the current selection is used, which may be
    // empty as well.
    if (!options.deviceId)
        options.deviceId = m_hardware.selectedAudioInputId();
    std::shared_ptr<MediaTrack> track = co_await m_engine->captureAudio(std::move(options));
    co_return track;
}

QCoro::Task<std::shared_ptr<MediaTrack>>
WebRtcMediaClient::createScreenShareTrack(ScreenShareCaptureOptions options)
{
    if (!m_engine)
        throw std::runtime_error("no media engine: the screen cannot be captured");
    std::shared_ptr<MediaTrack> track = co_await m_engine->captureScreen(std::move(options));
    co_return track;
}

// Finishes without suspending.
QCoro::Task<> WebRtcMediaClient::setSpeakerPreference(SpeakerPreference preference)
{
    // A desktop has no earpiece: the choice is kept and changes nothing audible.
    m_speaker = preference;
    co_return;
}

} // namespace quillora
