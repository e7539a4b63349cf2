#pragma once
// The push service of a platform that has none, which is this build's case: the app set-up
// takes the options and completes, permission is never granted, there is no token, and no
// notification ever arrives. With it, a registration ends each attempt quietly (nothing to
// register, nothing to retry) and an inbox stays empty.

#include "features/push/data/push_service.h"

namespace quillora {

class AbsentPushService final : public PushService {
    Q_OBJECT
public:
    using PushService::PushService;

    QCoro::Task<> initializeApp(PushServiceOptions options) override;
    void setAutoInitEnabled(bool enabled) override;
    QCoro::Task<bool> requestPermission(PushPermissionRequest request) override;
    QCoro::Task<std::optional<QString>> token() override;
    QCoro::Task<std::optional<Json>> initialMessage() override;

    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

} // namespace quillora
