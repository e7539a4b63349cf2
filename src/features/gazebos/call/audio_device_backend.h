#pragma once
// Where AudioDeviceManager gets raw devices and the microphone permission from.
//
// Contract: `enumerate` lists every media device (the manager keeps "audioinput" and
// "audiooutput"); `devicesChanged` gives the full list again after each change of the system's
// devices, and `devicesChangeFailed` reports that the change notices broke down. The selected
// ids are the devices the media client uses now (none when it has none).
// `requestMicrophonePermission` answers granted or denied and fails when the platform's service
// fails. Everything on the UI thread.

#include "features/gazebos/call/media_hardware.h"
#include "features/gazebos/call/microphone_permission_status.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

class AudioDeviceBackend : public QObject {
    Q_OBJECT
public:
    explicit AudioDeviceBackend(QObject *parent = nullptr);

    virtual QCoro::Task<QList<MediaDeviceInfo>> enumerate() = 0;
    virtual std::optional<QString> selectedInputId() const = 0;
    virtual std::optional<QString> selectedOutputId() const = 0;
    virtual QCoro::Task<MicrophonePermissionStatus> requestMicrophonePermission() = 0;
    virtual QCoro::Task<> openMicrophoneSettings() = 0;

signals:
    void devicesChanged(const QList<MediaDeviceInfo> &devices);
    void devicesChangeFailed(const QString &message);
};

} // namespace quillora
