/*
 * Asks the backend for the microphone permission, stores the answer and announces it, even when it
 * is unchanged.
 */
#include "features/gazebos/call/microphone_permission_controller.h"

#include "features/gazebos/call/audio_device_backend.h"

#include <QPointer>

namespace quillora {

MicrophonePermissionController::MicrophonePermissionController(AudioDeviceBackend &backend,
                                                               QObject *parent)
    : QObject(parent), m_backend(backend)
{
}

QCoro::Task<bool> MicrophonePermissionController::request()
{
    // The controller may be destroyed during the wait; this pointer then becomes null and the
    // members are left alone.
    QPointer<MicrophonePermissionController> self(this);
    const MicrophonePermissionStatus status = co_await m_backend.requestMicrophonePermission();
    if (self) {
        m_status = status;
        emit changed();
    }
    // Reads the local status, so the caller gets the answer even if the controller is gone.
    co_return status == MicrophonePermissionStatus::granted;
}

} // namespace quillora

#include "moc_microphone_permission_controller.cpp"
