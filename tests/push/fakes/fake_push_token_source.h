#pragma once
// A push service that hands out a scripted token: `token` (none: permission denied), failures
// on request (`failRequests`), requests held until released, and `refresh` for a new token.

#include "core/async/completer.h"
#include "features/push/data/push_token_source.h"

#include <stdexcept>
#include <vector>

namespace quillora::test {

class FakePushTokenSource final : public PushTokenSource {
public:
    std::optional<QString> token = QStringLiteral("push-token-1");
    int failRequests = 0; // the next requests that fail
    int requests = 0;

    QCoro::Task<std::optional<QString>> requestToken() override
    {
        ++requests;
        if (m_holding) {
            Completer<> gate;
            m_held.push_back(gate);
            co_await gate.future();
        }
        if (failRequests > 0) {
            --failRequests;
            throw std::runtime_error("the push service is unavailable");
        }
        co_return std::optional<QString>(token);
    }

    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        auto held = std::move(m_held);
        m_held.clear();
        for (Completer<> &gate : held)
            gate.complete();
    }
    // The service hands out a new token.
    void refresh(const QString &newToken)
    {
        token = newToken;
        emit tokenRefreshed(newToken);
    }

private:
    bool m_holding = false;
    std::vector<Completer<>> m_held;
};

} // namespace quillora::test
