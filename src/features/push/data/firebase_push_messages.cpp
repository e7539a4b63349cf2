/*
 * Turns the raw data maps of the push service into notifications: two signals are relayed as they
 * arrive, and the launch message is fetched on request.
 */
#include "features/push/data/firebase_push_messages.h"

namespace quillora {

FirebasePushMessages::FirebasePushMessages(PushService &service, QObject *parent)
    : PushMessages(parent), m_service(service)
{
    // Passing this as context ends the connection together with this object, which the lambda
    // captures.
    connect(&m_service, &PushService::messageReceived, this, [this](const Json &data) {
        if (const auto notification = PushNotification::fromData(data))
            emit foreground(*notification);
    });
    connect(&m_service, &PushService::messageOpened, this, [this](const Json &data) {
        if (const auto notification = PushNotification::fromData(data))
            emit opened(*notification);
    });
}

QCoro::Task<std::optional<PushNotification>> FirebasePushMessages::takeLaunchNotification()
{
    // Nothing after the await uses a member, so resuming does not depend on this object.
    PushService &service = m_service;
    const std::optional<Json> data = co_await service.initialMessage();
    if (!data)
        co_return std::nullopt;
    std::optional<PushNotification> notification = PushNotification::fromData(*data);
    co_return notification;
}

} // namespace quillora

#include "moc_firebase_push_messages.cpp"
