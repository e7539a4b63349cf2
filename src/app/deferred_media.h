#pragma once
// The media stack made on first use. Starting it is costly (GStreamer reads its plug-in registry,
// Qt Multimedia loads its platform back end and asks the sound server for its devices) and most
// runs never join a call, so the program's media client holds these stand-ins from the start
// and makes the real parts when a call first needs them, never before the first frame.
//
// - DeferredMediaEngine makes its engine on the first session or capture; an output switch or a
//   volume set before that is kept and handed to the engine when it is made. An engine factory
//   that answers none fails each session and capture with an error in its place.
// - DeferredMediaHardware makes its devices on the first question (a list, a selection, a
//   choice) and passes their notices on from then; nobody can have missed a change before it,
//   since nobody had asked for the devices yet.

#include "features/gazebos/call/media/media_engine.h"
#include "features/gazebos/call/media_hardware.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class DeferredMediaEngine final : public MediaEngine {
public:
    using Make = std::function<std::unique_ptr<MediaEngine>()>;

    explicit DeferredMediaEngine(Make make);
    ~DeferredMediaEngine() override;

    std::unique_ptr<MediaPeerSession>
    createSession(const QList<media::signal::ICEServer> &iceServers,
                  const MediaRoomOptions &options) override;
    QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureAudio(AudioCaptureOptions options) override;
    QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureScreen(ScreenShareCaptureOptions options) override;
    void switchAudioOutput(const std::optional<QString> &deviceId) override;
    void setPlaybackVolume(double volume) override;

    bool made() const { return m_engine != nullptr; }

private:
    MediaEngine &engine();

    Make m_make;
    std::unique_ptr<MediaEngine> m_engine;
    std::optional<std::optional<QString>> m_output;
    std::optional<double> m_volume;
};

class DeferredMediaHardware final : public MediaHardware {
    Q_OBJECT
public:
    using Make = std::function<std::unique_ptr<MediaHardware>()>;

    explicit DeferredMediaHardware(Make make, QObject *parent = nullptr);
    ~DeferredMediaHardware() override;

    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    std::optional<QString> selectedAudioInputId() const override;
    std::optional<QString> selectedAudioOutputId() const override;
    void selectAudioInput(const MediaDeviceInfo &device) override;
    void selectAudioOutput(const MediaDeviceInfo &device) override;

    bool made() const { return m_devices != nullptr; }

private:
    MediaHardware &devices() const;

    Make m_make;
    mutable std::unique_ptr<MediaHardware> m_devices;
};

} // namespace quillora
