/*
 * Answers each push request at once with a fixed "nothing available" result and remembers only
 * that the app set-up ran.
 */
#include "features/push/data/absent_push_service.h"

namespace quillora {

QCoro::Task<> AbsentPushService::initializeApp(PushServiceOptions options)
{
    Q_UNUSED(options); // nothing to connect to: the options are not kept
    // Set before the task completes, so whoever awaited it finds isInitialized() true.
    m_initialized = true;
    co_return;
}

void AbsentPushService::setAutoInitEnabled(bool enabled)
{
    Q_UNUSED(enabled);
}

QCoro::Task<bool> AbsentPushService::requestPermission(PushPermissionRequest request)
{
    Q_UNUSED(request);
    co_return false;
}

QCoro::Task<std::optional<QString>> AbsentPushService::token()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> AbsentPushService::initialMessage()
{
    co_return std::nullopt;
}

} // namespace quillora

#include "moc_absent_push_service.cpp"
