#pragma once
// A push service driven by the test: the permission answer, the token, the launch data map,
// and incoming data maps sent with `receive` (in front) and `open` (tapped). It records the
// automatic set-up switch and every permission request.

#include "features/push/data/push_service.h"

#include <vector>

namespace quillora::test {

class ScriptedPushService final : public PushService {
public:
    bool grant = true;
    std::optional<QString> pushToken = QStringLiteral("push-token-1");
    std::optional<Json> launchData;
    std::optional<bool> autoInit;
    std::vector<PushPermissionRequest> permissionRequests;
    int tokenRequests = 0;

    QCoro::Task<> initializeApp(PushServiceOptions) override { co_return; }
    void setAutoInitEnabled(bool enabled) override { autoInit = enabled; }
    QCoro::Task<bool> requestPermission(PushPermissionRequest request) override
    {
        permissionRequests.push_back(request);
        co_return grant;
    }
    QCoro::Task<std::optional<QString>> token() override
    {
        ++tokenRequests;
        co_return std::optional<QString>(pushToken);
    }
    QCoro::Task<std::optional<Json>> initialMessage() override
    {
        std::optional<Json> taken = std::move(launchData);
        launchData.reset();
        co_return taken;
    }

    void refresh(const QString &token) { emit tokenRefreshed(token); }
    void receive(const Json &data) { emit messageReceived(data); }
    void open(const Json &data) { emit messageOpened(data); }
};

} // namespace quillora::test
