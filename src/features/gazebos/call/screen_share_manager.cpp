/*
 * Forwards permission questions to the backend and records the status that comes back. Both asking
 * methods pass their task to adopt, which stores the status and reduces it to yes or no.
 */
#include "features/gazebos/call/screen_share_manager.h"

#include <QPointer>

namespace quillora {

ScreenShareManager::ScreenShareManager(ScreenShareBackend &backend, QObject *parent)
    : QObject(parent), m_backend(backend)
{
}

QCoro::Task<bool> ScreenShareManager::refreshPermission()
{
    return adopt(m_backend.permissionStatus());
}

QCoro::Task<bool> ScreenShareManager::requestAdmission()
{
    return adopt(m_backend.requestPermission());
}

QCoro::Task<bool> ScreenShareManager::adopt(QCoro::Task<ScreenSharePermissionStatus> asking)
{
    // The manager may be deleted during the await; the guard then skips the member and the signal,
    // yet the caller still gets its answer.
    QPointer<ScreenShareManager> self(this);
    const ScreenSharePermissionStatus status = co_await asking;
    if (self) {
        m_status = status;
        // Emitted even when the status did not change.
        emit changed();
    }
    co_return status == ScreenSharePermissionStatus::granted
        || status == ScreenSharePermissionStatus::notRequired;
}

QCoro::Task<> ScreenShareManager::openPermissionSettings()
{
    return m_backend.openPermissionSettings();
}

QCoro::Task<> ScreenShareManager::relaunch()
{
    return m_backend.relaunch();
}

} // namespace quillora

#include "moc_screen_share_manager.cpp"
