#pragma once
// What the auth tests share: the fake workspace server with the sign-in routes, a fake clock,
// and the real HTTP client stack (QtHttpClient inside a WorkspaceScopedClient, as the product
// wires it).

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "fake_server_auth.h"
#include "settle_exchanges.h"
#include "pending.h"
#include "qt_printers.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillora::test {

struct AuthServer {
    FakeClock clock;
    FakeWorkspaceServer server;
    FakeAuthState &auth = installAuthRoutes(server, clock);
    QtHttpClient http;
    std::optional<QString> workspaceId; // what the scoped client stamps on requests
    // When set, asked instead of `workspaceId`.
    std::function<std::optional<QString>()> workspaceProvider;
    WorkspaceScopedClient client{http, server.baseUrl(), [this] {
                                     return workspaceProvider ? workspaceProvider() : workspaceId;
                                 }};

    ~AuthServer() { settle(); }

    // Answers what the server holds and lets every exchange of the client end.
    void settle() { settleExchanges(server, http); }

    // An account with a password, active in "w1" (admin) and a member of "w2".
    QString seedAnn()
    {
        const QString userId = auth.addAccount(QStringLiteral("ann@example.com"),
                                               QStringLiteral("correct horse"),
                                               QStringLiteral("Ann Lee"));
        auth.addWorkspace(QStringLiteral("w1"), QStringLiteral("One"));
        auth.addWorkspace(QStringLiteral("w2"), QStringLiteral("Two"));
        auth.addMembership(userId, QStringLiteral("w1"), QStringLiteral("admin"),
                           {QStringLiteral("workspace.members.read")});
        auth.addMembership(userId, QStringLiteral("w2"));
        return userId;
    }
};

// The headers a REST client sets itself, as "Name: value" in the order they arrived (Qt's own
// headers such as Host and Content-Length left out).
inline QStringList clientHeaders(const FakeRequest &request)
{
    static const QByteArray kOwn[] = {"X-Quillora-Client-Contract", "Authorization", "Accept",
                                      "Content-Type", "X-Workspace-Id"};
    QStringList seen;
    for (const auto &[name, value] : request.headers) {
        for (const QByteArray &own : kOwn) {
            if (name.compare(own, Qt::CaseInsensitive) == 0)
                seen.append(QString::fromLatin1(own) + QStringLiteral(": ")
                            + QString::fromUtf8(value));
        }
    }
    return seen;
}

// Awaits `task` and returns the exception of type E it raised; fails the test otherwise.
template<typename E, typename T>
E failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (const std::exception &error) {
        ADD_FAILURE() << "unexpected failure: " << error.what();
        throw;
    }
    ADD_FAILURE() << "no failure";
    throw std::runtime_error("no failure");
}

} // namespace quillora::test
