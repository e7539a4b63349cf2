// The socket ticket client against the fake workspace server, through the real HTTP client.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "fake_server_realtime.h"
#include "features/realtime/data/ws_ticket_api.h"
#include "features/realtime/domain/realtime_exception.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Members are built in the order they are declared, and each one uses those above it: the routes
// need the server and the clock, http wraps inner, and api sends through http. Keep that order
// when adding a member.
struct TicketFixture {
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeRealtimeState &realtime = installRealtimeRoutes(server, clock);
    QtHttpClient inner;
    // The callback supplies the workspace id, and "w1" is the value the header test looks for.
    WorkspaceScopedClient http{inner, server.baseUrl(), [] { return std::optional<QString>("w1"); }};
    WsTicketApi api{server.baseUrl(), http, clock};

    // The failure of issue(token), or a test failure when it succeeds.
    RealtimeException failure(const QString &token = QStringLiteral("s1"))
    {
        // The narrower exception is caught first; the general handler below would otherwise accept
        // it and hide that an ordinary failure was reported as an invalid session.
        try {
            test::waitFor(api.issue(token));
        } catch (const RealtimeSessionInvalidException &error) {
            ADD_FAILURE() << "reported as an invalid session";
            return error;
        } catch (const RealtimeException &error) {
            return error;
        }
        ADD_FAILURE() << "the ticket request did not fail";
        return RealtimeException({}, {});
    }
};

} // namespace

TEST(WsTicketApi, IssuesATicketWithTheSessionAndWorkspaceHeaders)
{
    TicketFixture f;
    const WsTicket ticket = test::waitFor(f.api.issue(QStringLiteral("s1")));

    ASSERT_EQ(f.realtime.tickets.size(), 1);
    EXPECT_EQ(ticket.ticket, f.realtime.tickets[0].ticket);
    // The expiry is measured on the fake clock, so the 30 seconds can be compared exactly.
    EXPECT_EQ(ticket.expiresAt.millis(), (f.clock.now() + 30s).millis());
    const auto request = f.server.lastRequest(QStringLiteral("/v1/ws/ticket"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    // The POST has no body: session and workspace travel in the headers alone.
    EXPECT_TRUE(request->body.isEmpty());
    EXPECT_EQ(request->header("X-Quillora-Client-Contract"), "1");
    EXPECT_EQ(request->header("Authorization"), "Bearer s1");
    EXPECT_EQ(request->header("Accept"), "application/json");
    EXPECT_EQ(request->header("X-Workspace-Id"), "w1");
    // The text form shows the expiry, never the ticket.
    EXPECT_FALSE(ticket.toString().contains(ticket.ticket));
    EXPECT_TRUE(ticket.toString().startsWith("WsTicket(expiresAt: 2026-01-01T00:00:30"));
}

TEST(WsTicketApi, OnlyHttp401IsAnInvalidSession)
{
    TicketFixture f;
    // The fake server now turns down every token but "good". The table below uses "good", so there
    // the scripted status alone decides the outcome.
    f.realtime.acceptToken = [](const QString &token) { return token == "good"; };
    try {
        test::waitFor(f.api.issue(QStringLiteral("bad")));
        FAIL() << "no failure";
    } catch (const RealtimeSessionInvalidException &error) {
        EXPECT_EQ(error.message(), "Сессия истекла");
        EXPECT_EQ(error.detail(), "invalid_session (HTTP 401)");
        EXPECT_EQ(error.toString(), "RealtimeException: Сессия истекла (invalid_session (HTTP 401))");
    }

    // 403 also concerns access, yet it must not end the session. 201 is a success code in HTTP,
    // but it is treated as a failure here too.
    const struct {
        int status;
        const char *detail;
    } cases[] = {
        {403, "ticket request failed with HTTP 403"},
        {500, "ticket request failed with HTTP 500"},
        {201, "ticket request failed with HTTP 201"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        f.server.failNext(QStringLiteral("/v1/ws/ticket"), c.status, QStringLiteral("nope"));
        // failure() also fails the test if the error comes back as an invalid session, which
        // covers the "only" in the test's name.
        const RealtimeException error = f.failure(QStringLiteral("good"));
        EXPECT_EQ(error.message(), "Не удалось подключиться");
        EXPECT_EQ(error.detail(), c.detail);
    }
}

TEST(WsTicketApi, MalformedRepliesAreReportedAsSuch)
{
    TicketFixture f;
    // Missing, empty and wrongly typed fields share one detail; a date string that cannot be read
    // has its own. 1767225630000 is 2026-01-01T00:00:30Z in milliseconds, the right moment in the
    // wrong type, and is still refused.
    const struct {
        const char *body;
        const char *detail;
    } cases[] = {
        {R"({"ticket":"","expiresAt":"2026-01-01T00:00:30Z"})",
         "malformed ticket response: ticket response without ticket/expiresAt"},
        {R"({"ticket":"t"})", "malformed ticket response: ticket response without ticket/expiresAt"},
        {R"({"ticket":"t","expiresAt":1767225630000})",
         "malformed ticket response: ticket response without ticket/expiresAt"},
        {R"({"ticket":7,"expiresAt":"2026-01-01T00:00:30Z"})",
         "malformed ticket response: ticket response without ticket/expiresAt"},
        {R"({"ticket":"t","expiresAt":"soon"})",
         "malformed ticket response: ticket response with an unreadable expiresAt"},
        {R"([])", "malformed ticket response: response is not an object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // Status and content type are those of a good reply, so only the body can cause the
        // failure.
        f.server.respondNext(QStringLiteral("/v1/ws/ticket"), FakeResponse::text(c.body, 200, "application/json"));
        EXPECT_EQ(f.failure().detail(), c.detail);
    }
}

TEST(WsTicketApi, TransportFailuresCarryTheTransportMessage)
{
    TicketFixture f;
    // The request gets no HTTP status at all, so the detail carries the transport's own message
    // where the other failures name a status.
    f.server.dropAll(QStringLiteral("/v1/ws/ticket"));
    const RealtimeException error = f.failure();
    EXPECT_EQ(error.message(), "Не удалось подключиться");
    EXPECT_EQ(error.detail(), "ticket request failed: network request failed");
}

TEST(WsTicket, ExpiryWithAnOffsetIsReadInUtc)
{
    // 03:00:30 at +03:00 is 00:00:30 in UTC. Ignoring the offset would place the expiry three
    // hours too late.
    const WsTicket ticket = WsTicket::fromJson(
        Json::parse(R"({"ticket":"t","expiresAt":"2026-01-01T03:00:30+03:00"})"));
    EXPECT_EQ(ticket.expiresAt, parseIso8601("2026-01-01T00:00:30Z"));
}
