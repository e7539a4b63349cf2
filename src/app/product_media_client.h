#pragma once
// The media client of a product run: the production client with what it is built on, owned in
// one place for the life of the root: a network manager of its own (the server's validation
// path), the machine's audio devices through Qt Multimedia, and the media engine that captures
// the microphone and the screen and plays what the call receives. The root reads its devices
// through `hardware()`, so the call's device list and the rooms' selection are the same.
// The machine's devices and the engine are made when first used (app/deferred_media.h): a run
// that never calls starts neither Qt Multimedia's back end nor GStreamer.

#include "features/gazebos/call/media/webrtc_media_client.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>

namespace quillora {

class Clock;
class MediaEngine;

class ProductMediaClient final : public MediaClient {
public:
    // Makes the engine over the client's devices, which outlive it.
    using MakeEngine = std::function<std::unique_ptr<MediaEngine>(MediaHardware &hardware)>;

    // The desktop engine (the machine's microphone and speakers, X11 screens) over the
    // machine's devices through Qt Multimedia, unless `makeEngine` and `hardware` give others;
    // an engine of none leaves the client without local media. `makeEngine` runs at the first
    // session or capture, not here.
    explicit ProductMediaClient(Clock &clock, MakeEngine makeEngine = desktopEngine(),
                                std::unique_ptr<MediaHardware> hardware = nullptr);
    ~ProductMediaClient() override;

    static MakeEngine desktopEngine();

    std::unique_ptr<MediaClientRoom> createRoom(const MediaRoomOptions &options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createAudioTrack(AudioCaptureOptions options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createScreenShareTrack(ScreenShareCaptureOptions options) override;
    MediaHardware &hardware() override { return *m_hardware; }
    SpeakerPreference speakerPreference() const override { return m_client.speakerPreference(); }
    QCoro::Task<> setSpeakerPreference(SpeakerPreference preference) override;

    bool hasEngine() const { return m_engine != nullptr; }

private:
    // Declared before the client, which keeps references to all three.
    QNetworkAccessManager m_network;
    std::unique_ptr<MediaHardware> m_hardware;
    std::unique_ptr<MediaEngine> m_engine;
    WebRtcMediaClient m_client;
};

} // namespace quillora
