#pragma once
// The workspace administration clients against the fake workspace server, through the
// workspace header decorator, with requests bounded on a fake clock.

#include "auth/auth_fixture.h"
#include "core/net/http_client_exception.h"
#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_server.h"
#include "fake_server_workspace.h"
#include "pending.h"
#include "request_checks.h"
#include "settle_exchanges.h"

#include <gtest/gtest.h>

namespace quillora::test {

// The HTTP client of the clients under test: it notes every request it is handed and fails
// the next `offline` ones below HTTP, as a lost connection does, before they reach the server.
class SwitchableClient final : public HttpClient {
public:
    explicit SwitchableClient(HttpClient &inner) : m_inner(inner) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        handed.append(request);
        if (offline > 0) {
            --offline;
            throw HttpClientException(QNetworkReply::ConnectionRefusedError);
        }
        co_return co_await m_inner.send(std::move(request));
    }

    // The "commandId" of every request body handed over, in order (failed ones included).
    QStringList commandIds() const
    {
        QStringList ids;
        for (const HttpRequest &request : handed) {
            if (request.body.isEmpty())
                continue;
            if (const auto id = lenientString(parseJson(request.body), "commandId"))
                ids.append(*id);
        }
        return ids;
    }

    int offline = 0;
    QList<HttpRequest> handed;

private:
    HttpClient &m_inner;
};

struct WorkspaceServer {
    FakeClock clock;
    FakeWorkspaceServer server;
    FakeWorkspaceState &state = installWorkspaceRoutes(server, clock);
    QtHttpClient http;
    WorkspaceScopedClient scoped{http, server.baseUrl(), [] { return QStringLiteral("w1"); }};
    SwitchableClient client{scoped};
    QString token = fakeSessions(server).issue(QStringLiteral("u1"));

    ~WorkspaceServer() { settleExchanges(server, http); }
};

// The body of the last request to `pattern` as compact JSON.
inline QByteArray lastBody(const FakeWorkspaceServer &server, const QString &pattern)
{
    const auto request = server.lastRequest(pattern);
    return request ? compactBody(*request) : QByteArray();
}

} // namespace quillora::test
