#pragma once
// Tells the call screen how screen sharing works here (`capabilities`) and holds the
// screen-capture permission state. `refreshPermission` and `requestAdmission` answer true when
// the status is granted or not required. A failure of the backend passes to the caller and
// leaves `status` as it was; overlapping calls are not coordinated (the last to finish wins).

#include "features/gazebos/call/screen_share_backend.h"

#include <QCoroTask>
#include <QObject>

namespace quillora {

class ScreenShareManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool usesAppSourcePicker READ usesAppSourcePicker CONSTANT)
    Q_PROPERTY(bool requiresCapturePermission READ requiresCapturePermission CONSTANT)
public:
    // The backend must outlive the manager.
    explicit ScreenShareManager(ScreenShareBackend &backend, QObject *parent = nullptr);

    ScreenShareCapabilities capabilities() const { return m_backend.capabilities(); }
    bool usesAppSourcePicker() const { return capabilities().usesAppSourcePicker; }
    bool requiresCapturePermission() const { return capabilities().requiresCapturePermission; }
    ScreenSharePermissionStatus status() const { return m_status; }

    QCoro::Task<bool> refreshPermission();
    QCoro::Task<bool> requestAdmission();
    QCoro::Task<> openPermissionSettings();
    QCoro::Task<> relaunch();

signals:
    void changed();

private:
    QCoro::Task<bool> adopt(QCoro::Task<ScreenSharePermissionStatus> asking);

    ScreenShareBackend &m_backend;
    ScreenSharePermissionStatus m_status = ScreenSharePermissionStatus::unknown;
};

} // namespace quillora
