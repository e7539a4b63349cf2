#include "app/demo_microphone.h"

#include "features/gazebos/call/media/generated_voice_source.h"
#include "features/gazebos/call/media/gst/gst_media_engine.h"
#include "features/gazebos/call/media/qt_audio_playback_sink.h"

namespace quillora {

namespace {
// Between the demo's headless participant (220 Hz) and the tests' voices.
constexpr double kDemoVoicePitch = 330.0;
} // namespace

DemoMicrophoneHardware::DemoMicrophoneHardware(QObject *parent) : MediaHardware(parent)
{
    connect(&m_outputs, &MediaHardware::devicesChanged, this,
            [this] { emit devicesChanged(currentDevices()); });
    connect(&m_outputs, &MediaHardware::selectionChanged, this,
            &MediaHardware::selectionChanged);
}

QList<MediaDeviceInfo> DemoMicrophoneHardware::currentDevices() const
{
    QList<MediaDeviceInfo> devices{
        MediaDeviceInfo{kInputId, QStringLiteral("Демо-микрофон"), MediaDeviceInfo::kAudioInput}};
    devices += ofKind(m_outputs.currentDevices(), MediaDeviceInfo::kAudioOutput);
    return devices;
}

QCoro::Task<QList<MediaDeviceInfo>> DemoMicrophoneHardware::enumerateDevices()
{
    co_return currentDevices();
}

void DemoMicrophoneHardware::selectAudioInput(const MediaDeviceInfo &device)
{
    if (m_input == device.deviceId)
        return;
    m_input = device.deviceId;
    emit selectionChanged();
}

void DemoMicrophoneHardware::selectAudioOutput(const MediaDeviceInfo &device)
{
    m_outputs.selectAudioOutput(device);
}

ProductMediaClient::MakeEngine demoMicrophoneEngine()
{
    return [](MediaHardware &hardware) -> std::unique_ptr<MediaEngine> {
        auto playback = std::make_shared<QtAudioPlaybackSink>(hardware);
        return std::make_unique<GstMediaEngine>(
            [](const std::optional<QString> &) -> std::unique_ptr<AudioCaptureSource> {
                return std::make_unique<GeneratedVoiceSource>(kDemoVoicePitch);
            },
            std::move(playback));
    };
}

} // namespace quillora
