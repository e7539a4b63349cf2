#include "app/deferred_media.h"

#include <stdexcept>

namespace quillora {

DeferredMediaEngine::DeferredMediaEngine(Make make) : m_make(std::move(make)) {}

DeferredMediaEngine::~DeferredMediaEngine() = default;

MediaEngine &DeferredMediaEngine::engine()
{
    // After a factory answers none, the pointer stays null, so the next session or capture tries
    // the factory again.
    if (!m_engine) {
        if (m_make)
            m_engine = m_make();
        if (!m_engine)
            throw std::runtime_error("no media engine: the call has no local media");
        // The outer optional tells whether a switch was asked for, the inner one carries its
        // device. An early switch to nullopt is therefore replayed too, as is a volume of 0.0
        // below.
        if (m_output)
            m_engine->switchAudioOutput(*m_output);
        if (m_volume)
            m_engine->setPlaybackVolume(*m_volume);
    }
    return *m_engine;
}

std::unique_ptr<MediaPeerSession>
DeferredMediaEngine::createSession(const QList<media::signal::ICEServer> &iceServers,
                                   const MediaRoomOptions &options)
{
    return engine().createSession(iceServers, options);
}

QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
DeferredMediaEngine::captureAudio(AudioCaptureOptions options)
{
    // Not a coroutine itself, so a missing engine throws at the call, before there is a task to
    // await.
    return engine().captureAudio(std::move(options));
}

QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
DeferredMediaEngine::captureScreen(ScreenShareCaptureOptions options)
{
    return engine().captureScreen(std::move(options));
}

void DeferredMediaEngine::switchAudioOutput(const std::optional<QString> &deviceId)
{
    // Setting an output does not build the engine; of several early switches the last one wins.
    if (m_engine)
        m_engine->switchAudioOutput(deviceId);
    else
        m_output = deviceId;
}

void DeferredMediaEngine::setPlaybackVolume(double volume)
{
    if (m_engine)
        m_engine->setPlaybackVolume(volume);
    else
        m_volume = volume;
}

DeferredMediaHardware::DeferredMediaHardware(Make make, QObject *parent)
    : MediaHardware(parent), m_make(std::move(make))
{
}

DeferredMediaHardware::~DeferredMediaHardware() = default;

MediaHardware &DeferredMediaHardware::devices() const
{
    if (!m_devices) {
        m_devices = m_make();
        auto *self = const_cast<DeferredMediaHardware *>(this);
        // Connected before the devices are returned, so a change caused by the very first call is
        // relayed as well.
        QObject::connect(m_devices.get(), &MediaHardware::devicesChanged, self,
                         &MediaHardware::devicesChanged);
        QObject::connect(m_devices.get(), &MediaHardware::selectionChanged, self,
                         &MediaHardware::selectionChanged);
    }
    return *m_devices;
}

QCoro::Task<QList<MediaDeviceInfo>> DeferredMediaHardware::enumerateDevices()
{
    return devices().enumerateDevices();
}

std::optional<QString> DeferredMediaHardware::selectedAudioInputId() const
{
    return devices().selectedAudioInputId();
}

std::optional<QString> DeferredMediaHardware::selectedAudioOutputId() const
{
    return devices().selectedAudioOutputId();
}

void DeferredMediaHardware::selectAudioInput(const MediaDeviceInfo &device)
{
    devices().selectAudioInput(device);
}

void DeferredMediaHardware::selectAudioOutput(const MediaDeviceInfo &device)
{
    devices().selectAudioOutput(device);
}

} // namespace quillora

#include "moc_deferred_media.cpp"
