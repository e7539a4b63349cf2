#pragma once
// Asks for the microphone permission through the audio backend and remembers the answer. The
// call asks before it switches the microphone on. A failure of the platform's service passes to
// the caller and leaves `status` as it was.

#include "features/gazebos/call/microphone_permission_status.h"

#include <QCoroTask>
#include <QObject>

namespace quillora {

class AudioDeviceBackend;

class MicrophonePermissionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool granted READ isGranted NOTIFY changed)
public:
    // The backend must outlive the controller.
    explicit MicrophonePermissionController(AudioDeviceBackend &backend, QObject *parent = nullptr);

    MicrophonePermissionStatus status() const { return m_status; }
    bool isGranted() const { return m_status == MicrophonePermissionStatus::granted; }

    // True when the permission is granted.
    QCoro::Task<bool> request();

signals:
    void changed();

private:
    AudioDeviceBackend &m_backend;
    MicrophonePermissionStatus m_status = MicrophonePermissionStatus::unknown;
};

} // namespace quillora
