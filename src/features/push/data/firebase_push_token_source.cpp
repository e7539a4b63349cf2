#include "features/push/data/firebase_push_token_source.h"

namespace quillora {

FirebasePushTokenSource::FirebasePushTokenSource(PushService &service, QObject *parent)
    : PushTokenSource(parent), m_service(service)
{
    connect(&m_service, &PushService::tokenRefreshed, this, &PushTokenSource::tokenRefreshed);
}

QCoro::Task<std::optional<QString>> FirebasePushTokenSource::requestToken()
{
    PushService &service = m_service;
    service.setAutoInitEnabled(true);
    const PushPermissionRequest everything;
    const bool granted = co_await service.requestPermission(everything);
    if (!granted)
        co_return std::nullopt;
    std::optional<QString> token = co_await service.token();
    co_return token;
}

} // namespace quillora

#include "moc_firebase_push_token_source.cpp"
