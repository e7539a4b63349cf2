#pragma once
// The common ground of REST client tests: the fake workspace server, a fake clock, the real
// HTTP client behind the workspace header decorator (workspace "w1"), and a session of user
// "u1" that the chats, users and bots routes accept.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "failures.h"
#include "fake_server.h"
#include "fake_server_caller.h"
#include "pending.h"
#include "request_checks.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace quillora::test {

class ApiFixture : public ::testing::Test {
protected:
    FakeWorkspaceServer server;
    FakeClock clock;
    QtHttpClient http;
    WorkspaceScopedClient client{http, server.baseUrl(), [] { return QStringLiteral("w1"); }};
    QString token = fakeSessions(server).issue(QStringLiteral("u1"));
    std::type_index caughtType = std::type_index(typeid(void)); // of the last failureOf

    // The failure of `task` as E, its type kept in `caughtType`.
    template<typename E, typename T>
    std::optional<E> failureOf(QCoro::Task<T> task)
    {
        return test::failureOf<E>(std::move(task), &caughtType);
    }
};

} // namespace quillora::test
