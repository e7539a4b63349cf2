/*
 * Answers both permission requests with constants: nothing is awaited and no prompt or page
 * appears.
 */
#include "features/gazebos/call/permission_service.h"

namespace quillora {

QCoro::Task<PermissionOutcome> DesktopPermissionService::requestMicrophone()
{
    co_return PermissionOutcome::granted;
}

QCoro::Task<bool> DesktopPermissionService::openAppSettings()
{
    co_return false;
}

} // namespace quillora
