#pragma once
// The audio device backend over the media client's device service and the platform's
// permission service. It sends nothing on any platform channel ("dev.vyt.quillora/audio-test"
// is not used).

#include "features/gazebos/call/audio_device_backend.h"

namespace quillora {

class PermissionService;

class LiveKitAudioDeviceBackend final : public AudioDeviceBackend {
    Q_OBJECT
public:
    static inline const QString kAudioTestChannel = QStringLiteral("dev.vyt.quillora/audio-test");

    // Both services must outlive the backend.
    LiveKitAudioDeviceBackend(MediaHardware &hardware, PermissionService &permissions,
                              QObject *parent = nullptr);

    QCoro::Task<QList<MediaDeviceInfo>> enumerate() override;
    std::optional<QString> selectedInputId() const override;
    std::optional<QString> selectedOutputId() const override;
    QCoro::Task<MicrophonePermissionStatus> requestMicrophonePermission() override;
    QCoro::Task<> openMicrophoneSettings() override;

private:
    MediaHardware &m_hardware;
    PermissionService &m_permissions;
};

} // namespace quillora
