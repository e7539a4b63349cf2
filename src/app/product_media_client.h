#pragma once
// The media client of a product run: the production client with what it is built on, owned in
// one place for the life of the root: a network manager of its own (the server's validation
// path) and the machine's audio devices through Qt Multimedia. The root reads its devices
// through `hardware()`, so the call's device list and the rooms' selection are the same.

#include "features/gazebos/call/media/webrtc_media_client.h"
#include "features/gazebos/call/qt_media_hardware.h"

#include <QNetworkAccessManager>

namespace quillora {

class Clock;

class ProductMediaClient final : public MediaClient {
public:
    explicit ProductMediaClient(Clock &clock);

    std::unique_ptr<MediaClientRoom> createRoom(const MediaRoomOptions &options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createAudioTrack(AudioCaptureOptions options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createScreenShareTrack(ScreenShareCaptureOptions options) override;
    MediaHardware &hardware() override { return m_hardware; }
    SpeakerPreference speakerPreference() const override { return m_client.speakerPreference(); }
    QCoro::Task<> setSpeakerPreference(SpeakerPreference preference) override;

private:
    // Declared before the client, which keeps references to both.
    QNetworkAccessManager m_network;
    QtMediaHardware m_hardware;
    WebRtcMediaClient m_client;
};

} // namespace quillora
