/*
 * Sends requests through a client that wraps another one and looks at what the receiving fake
 * server saw. The wrapper asks a callback for the current workspace and puts it in the
 * X-Workspace-Id header, provided the request goes to the base URL's origin and has no such header
 * yet. The same origin rule is then checked on its own with pairs of URLs. Closing the wrapper
 * must also stop the client inside it.
 */
#include "core/net/api_conventions.h"
#include "core/net/qt_http_client.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/net/workspace_scoped_client.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

TEST(WorkspaceScopedClient, StampsTheWorkspaceOnlyOnItsOwnOrigin)
{
    FakeWorkspaceServer server;
    FakeWorkspaceServer storage; // a presigned storage host: another origin
    std::optional<QString> workspace;
    int asked = 0;
    // The callback captures by reference, so one client serves all the cases: changing `workspace`
    // from w1 to w2 takes effect on the next send, with nothing cached in between.
    WorkspaceScopedClient client(std::make_unique<QtHttpClient>(), server.baseUrl(), [&] {
        ++asked;
        return workspace;
    });
    FakeClock clock;

    struct Case {
        const char *name;
        std::optional<QString> provided;
        bool ownOrigin;
        std::optional<QByteArray> preset; // the request's own X-Workspace-Id
        std::optional<QByteArray> expected;
    };
    // A missing workspace and an empty one must both leave the header out, rather than send it
    // with an empty value.
    const Case cases[] = {
        {"own origin", QStringLiteral("w1"), true, std::nullopt, QByteArray("w1")},
        {"no workspace", std::nullopt, true, std::nullopt, std::nullopt},
        {"empty workspace", QString(), true, std::nullopt, std::nullopt},
        {"request sets its own", QStringLiteral("w1"), true, QByteArray("w9"), QByteArray("w9")},
        {"other origin", QStringLiteral("w1"), false, std::nullopt, std::nullopt},
        {"switched workspace", QStringLiteral("w2"), true, std::nullopt, QByteArray("w2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        workspace = c.provided;
        const int askedBefore = asked;
        FakeWorkspaceServer &target = c.ownOrigin ? server : storage;
        HttpRequest request{.url = target.url("/v1/probe"), .headers = apiHeaders()};
        // Set in lower case but read back below as X-Workspace-Id, since HTTP header names ignore
        // case.
        if (c.preset)
            request.headers.set("x-workspace-id", *c.preset);
        const HttpResponse response = test::waitFor(sendRequest(client, request, clock));
        // No answer is set up for this path, and a 404 still proves that the request reached the
        // server.
        EXPECT_EQ(response.status, 404);
        // One question per send, even where the answer goes unused because of the origin or a
        // header already set.
        EXPECT_EQ(asked, askedBefore + 1);
        const auto seen = target.lastRequest("/v1/probe");
        // Stops here if nothing was recorded, because the checks below dereference `seen`.
        ASSERT_TRUE(seen);
        if (c.expected)
            EXPECT_EQ(seen->header("X-Workspace-Id"), *c.expected);
        else
            EXPECT_FALSE(seen->hasHeader("X-Workspace-Id"));
    }
}

TEST(WorkspaceScopedClient, CloseClosesTheInnerClient)
{
    FakeWorkspaceServer server;
    auto inner = std::make_unique<QtHttpClient>();
    WorkspaceScopedClient client(std::move(inner), server.baseUrl(),
                                 [] { return QStringLiteral("w1"); });
    client.close();
    FakeClock clock;
    // The refusal comes from the inner client and arrives as a TransportException; the empty
    // request list below shows that nothing went out first.
    EXPECT_THROW(test::waitFor(sendRequest(client, HttpRequest{.url = server.url("/v1/x")}, clock)),
                 TransportException);
    EXPECT_EQ(server.requests().size(), 0);
}

TEST(SameOrigin, SchemeHostAndPort)
{
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    // Host names compare without case, and a missing port equals the scheme's default, so https
    // with :443 matches https without a port. The host must match as a whole:
    // chat.example.com.evil.test begins with the right name and is still another origin.
    const Case cases[] = {
        {"https://chat.example.com", "https://chat.example.com/v1/chats?x=1", true},
        {"https://chat.example.com", "https://CHAT.example.com:443/v1", true},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/v1", true},
        {"https://chat.example.com", "http://chat.example.com/v1", false},
        {"https://chat.example.com", "https://chat.example.com:8443/v1", false},
        {"https://chat.example.com", "https://files.example.com/v1", false},
        {"https://chat.example.com", "https://chat.example.com.evil.test/v1", false},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8081/v1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(isSameOrigin(QUrl(QString::fromLatin1(c.a)), QUrl(QString::fromLatin1(c.b))),
                  c.same);
    }
}
