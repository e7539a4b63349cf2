#pragma once
// The application's media client: rooms that speak the media server's signalling
// (WebRtcMediaRoom), local captures and peer connections from a MediaEngine, and the devices
// of a MediaHardware (QtMediaHardware in the product).
//
// Without an engine the client still joins rooms and follows their participants, but creating
// a local track fails: there is nothing to capture with.

#include "features/gazebos/call/media_client.h"

#include <memory>

class QNetworkAccessManager;

namespace quillora {

class Clock;
class MediaEngine;

class WebRtcMediaClient final : public MediaClient {
public:
    // Everything passed in must outlive the client and every room it made; `engine` may be
    // null.
    WebRtcMediaClient(QNetworkAccessManager &network, Clock &clock, MediaHardware &hardware,
                      MediaEngine *engine);

    std::unique_ptr<MediaClientRoom> createRoom(const MediaRoomOptions &options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createAudioTrack(AudioCaptureOptions options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createScreenShareTrack(ScreenShareCaptureOptions options) override;

    MediaHardware &hardware() override { return m_hardware; }

    SpeakerPreference speakerPreference() const override { return m_speaker; }
    QCoro::Task<> setSpeakerPreference(SpeakerPreference preference) override;

private:
    QNetworkAccessManager &m_network;
    Clock &m_clock;
    MediaHardware &m_hardware;
    MediaEngine *m_engine;
    SpeakerPreference m_speaker;
};

} // namespace quillora
