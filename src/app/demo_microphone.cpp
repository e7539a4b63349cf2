/*
 * Puts one made-up audio input in front of the outputs of an inner QtMediaHardware and passes that
 * object's signals on as its own. The chosen input is kept here, the chosen output inside
 * m_outputs. The factory at the end supplies the engine kind that goes with this hardware.
 */
#include "app/demo_microphone.h"

#include "app/call_media/call_media_library.h"
#include "features/gazebos/call/media/media_engine.h"

namespace quillora {

DemoMicrophoneHardware::DemoMicrophoneHardware(QObject *parent) : MediaHardware(parent)
{
    // Sent again with the list from currentDevices, so that listeners get the demo input too.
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
    // Choosing the current input again emits no signal.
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
        return loadCallMediaEngine(hardware, CallMediaEngineKind::demoVoice);
    };
}

} // namespace quillora

#include "moc_demo_microphone.cpp"
