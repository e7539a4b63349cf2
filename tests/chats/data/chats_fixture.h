#pragma once
// The chats client against the fake workspace server, through the workspace header
// decorator, on a fake clock.

#include "auth/qt_printers.h"
#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "core/time/fake_clock.h"
#include "event_loop.h"
#include "fake_server.h"
#include "fake_server_chats.h"
#include "features/chats/data/group_invites_api.h"
#include "features/chats/data/http_chats_api.h"
#include "pending.h"
#include "request_checks.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace quillora::test {

class ChatsFixture : public ::testing::Test {
protected:
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeChatsState &state = installChatsRoutes(server, clock);
    QtHttpClient http;
    WorkspaceScopedClient client{http, server.baseUrl(), [] { return QStringLiteral("w1"); }};
    HttpChatsApi api{server.baseUrl(), client, clock};
    QString token = fakeSessions(server).issue(QStringLiteral("u1"));
    std::type_index caughtType = std::type_index(typeid(void)); // of the last failureOf

    // The failure of `task` as E; fails the test when it ends otherwise.
    template<typename E, typename T>
    std::optional<E> failureOf(QCoro::Task<T> task)
    {
        try {
            test::waitFor(std::move(task));
        } catch (const E &error) {
            caughtType = std::type_index(typeid(error));
            return error;
        } catch (const std::exception &error) {
            ADD_FAILURE() << "unexpected failure: " << error.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "no failure";
        return std::nullopt;
    }
};

} // namespace quillora::test
