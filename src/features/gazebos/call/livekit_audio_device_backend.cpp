/*
 * Forwards device listing, the selected ids and device changes from the media hardware, and
 * microphone permission requests to the permission service, keeping no state beyond the two
 * references.
 */
#include "features/gazebos/call/livekit_audio_device_backend.h"

#include "features/gazebos/call/permission_service.h"

namespace quillora {

LiveKitAudioDeviceBackend::LiveKitAudioDeviceBackend(MediaHardware &hardware,
                                                     PermissionService &permissions,
                                                     QObject *parent)
    : AudioDeviceBackend(parent), m_hardware(hardware), m_permissions(permissions)
{
    // Signal to signal: a hardware change is passed on as this object's own devicesChanged, and
    // the connection ends when either object is destroyed.
    QObject::connect(&m_hardware, &MediaHardware::devicesChanged, this,
                     &AudioDeviceBackend::devicesChanged);
}

QCoro::Task<QList<MediaDeviceInfo>> LiveKitAudioDeviceBackend::enumerate()
{
    return m_hardware.enumerateDevices();
}

std::optional<QString> LiveKitAudioDeviceBackend::selectedInputId() const
{
    return m_hardware.selectedAudioInputId();
}

std::optional<QString> LiveKitAudioDeviceBackend::selectedOutputId() const
{
    return m_hardware.selectedAudioOutputId();
}

QCoro::Task<MicrophonePermissionStatus> LiveKitAudioDeviceBackend::requestMicrophonePermission()
{
    const PermissionOutcome outcome = co_await m_permissions.requestMicrophone();
    // Whatever outcome is not granted is reported as denied, so callers cannot tell the other
    // outcomes apart.
    co_return outcome == PermissionOutcome::granted ? MicrophonePermissionStatus::granted
                                                    : MicrophonePermissionStatus::denied;
}

QCoro::Task<> LiveKitAudioDeviceBackend::openMicrophoneSettings()
{
    co_await m_permissions.openAppSettings();
}

} // namespace quillora

#include "moc_livekit_audio_device_backend.cpp"
