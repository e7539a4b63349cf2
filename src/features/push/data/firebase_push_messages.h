#pragma once
// PushMessages over the platform's push service: each incoming data map is read with
// PushNotification::fromData, and one that yields no notification is dropped.

#include "features/push/data/push_messages.h"
#include "features/push/data/push_service.h"

namespace quillora {

class FirebasePushMessages final : public PushMessages {
    Q_OBJECT
public:
    explicit FirebasePushMessages(PushService &service, QObject *parent = nullptr);

    QCoro::Task<std::optional<PushNotification>> takeLaunchNotification() override;

private:
    PushService &m_service;
};

} // namespace quillora
