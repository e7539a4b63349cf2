#pragma once
// PushTokenSource over the platform's push service: a token request turns the service's
// automatic set-up on, asks for notification permission (alert, badge and sound) and yields
// nothing when it is denied, else the service's token. The service's new tokens are passed on.

#include "features/push/data/push_service.h"
#include "features/push/data/push_token_source.h"

namespace quillora {

class FirebasePushTokenSource final : public PushTokenSource {
    Q_OBJECT
public:
    explicit FirebasePushTokenSource(PushService &service, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> requestToken() override;

private:
    PushService &m_service;
};

} // namespace quillora
