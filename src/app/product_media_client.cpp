#include "app/product_media_client.h"

namespace quillora {

ProductMediaClient::ProductMediaClient(Clock &clock)
    // No media engine yet: rooms connect and follow their participants, local captures fail.
    : m_client(m_network, clock, m_hardware, nullptr)
{
}

std::unique_ptr<MediaClientRoom> ProductMediaClient::createRoom(const MediaRoomOptions &options)
{
    return m_client.createRoom(options);
}

QCoro::Task<std::shared_ptr<MediaTrack>>
ProductMediaClient::createAudioTrack(AudioCaptureOptions options)
{
    return m_client.createAudioTrack(std::move(options));
}

QCoro::Task<std::shared_ptr<MediaTrack>>
ProductMediaClient::createScreenShareTrack(ScreenShareCaptureOptions options)
{
    return m_client.createScreenShareTrack(std::move(options));
}

QCoro::Task<> ProductMediaClient::setSpeakerPreference(SpeakerPreference preference)
{
    return m_client.setSpeakerPreference(preference);
}

} // namespace quillora
