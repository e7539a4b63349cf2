/*
 * Drives sendRequest, mostly through the real client against the fake server, to pin down what a
 * caller gets back: any HTTP status is a normal response, while timeouts, lost connections and
 * other failures arrive as a TransportException with a kind. Programming errors pass through
 * unchanged. Timeouts run on a fake clock that moves only when a test advances it, whereas the
 * network traffic is real and has to be waited for. Further tests cover methods and headers, the
 * size cap on JSON objects and redirects, and a last one covers the fence that marks superseded
 * operations as stale.
 */
#include "core/async/operation_fence.h"
#include "core/net/api_conventions.h"
#include "core/net/qt_http_client.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "pending.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// A GET with the contract header alone; tests that need credentials add them to the result.
HttpRequest get(const QUrl &url)
{
    return HttpRequest{.method = "GET", .url = url, .headers = apiHeaders(), .body = {}};
}

// A client that fails with a given exception, for the failures a real exchange cannot make.
class ThrowingClient final : public HttpClient {
public:
    explicit ThrowingClient(std::function<void()> raise) : m_raise(std::move(raise)) {}
    // The co_return below makes this a coroutine, so what m_raise throws is stored in the task and
    // comes out where the task is awaited, as a failure of a real exchange would, and not from the
    // call to send itself.
    QCoro::Task<HttpResponse> send(HttpRequest) override
    {
        m_raise();
        co_return HttpResponse{};
    }

private:
    std::function<void()> m_raise;
};

} // namespace

TEST(SendRequest, TimesOutOnTheClockAndAbortsTheExchange)
{
    struct Case {
        std::optional<Duration> limit; // none: the default
        const char *text;
    };
    const Case cases[] = {
        {std::nullopt, "request timed out after 20s"},
        {3s, "request timed out after 3s"},
    };
    FakeWorkspaceServer server;
    // No route is needed: a held request gets no answer until it is released, and here that never
    // happens.
    server.hold("/v1/slow");
    QtHttpClient client;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh clock for each case, so the timer count at the end concerns this request alone.
        FakeClock clock;
        const Duration limit = c.limit.value_or(20s);
        // Two calls and not one with value_or, so that the default limit of sendRequest is itself
        // under test; the 20s above only says how far to move the clock.
        Pending<HttpResponse> pending(
            c.limit ? sendRequest(client, get(server.url("/v1/slow")), clock, *c.limit)
                    : sendRequest(client, get(server.url("/v1/slow")), clock));
        // The request must have arrived before the clock moves, otherwise the case would not show
        // an exchange being cut off under way.
        ASSERT_TRUE(server.waitForHeld(1));

        // One microsecond short of the limit nothing may happen; the microsecond that completes it
        // ends the request. For the 3s case that is 2.999999s and then 3s.
        clock.advance(limit - 1us);
        EXPECT_FALSE(pending.isDone());
        clock.advance(1us);
        ASSERT_TRUE(pending.waitDone());

        const auto error = pending.errorAs<TransportException>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), TransportFailureKind::Timeout);
        EXPECT_EQ(error->message(), c.text);
        // The log form puts the kind in brackets before the message.
        EXPECT_EQ(error->toString(), QStringLiteral("TransportException(timeout): ") + c.text);
        // The reply was aborted: the client holds nothing and the server sees the connection go.
        EXPECT_TRUE(runUntil([&] { return client.inFlightCount() == 0; }));
        // The next case depends on this too: with an old request still held, waitForHeld(1) would
        // return before the new one had arrived.
        EXPECT_TRUE(runUntil([&] { return server.heldCount() == 0; }));
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST(SendRequest, ReturnsEveryStatusAndTheBodyWithinTheLimit)
{
    FakeWorkspaceServer server;
    server.on("GET", "/v1/missing", [](const FakeRequest &) {
        return FakeResponse::error(404, QStringLiteral("chat_not_found"));
    });
    server.on("GET", "/v1/ok", [](const FakeRequest &) {
        return FakeResponse::json({{"ok", true}}).withHeader("X-Trace", "t1");
    });
    // A challenge header must not change the outcome: the 401 comes back as a response with its
    // body still readable.
    server.on("GET", "/v1/unauthorized", [](const FakeRequest &) {
        return FakeResponse::error(401, QStringLiteral("session_invalid"))
            .withHeader("WWW-Authenticate", "Bearer");
    });
    QtHttpClient client;
    FakeClock clock;

    const HttpResponse ok = test::waitFor(sendRequest(client, get(server.url("/v1/ok")), clock));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.headers.value("x-trace"), QByteArray("t1"));
    EXPECT_EQ(decodeJsonObject(ok), Json({{"ok", true}}));

    struct Case {
        const char *path;
        int status;
        const char *code;
    };
    // /v1/unknown has no route, so its 404 and "not_found" are the fake server's own answer.
    for (const Case &c : {Case{"/v1/missing", 404, "chat_not_found"},
                          Case{"/v1/unauthorized", 401, "session_invalid"},
                          Case{"/v1/unknown", 404, "not_found"}}) {
        SCOPED_TRACE(c.path);
        const HttpResponse response =
            test::waitFor(sendRequest(client, get(server.url(QString::fromLatin1(c.path))), clock));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(errorCodeOf(response.body), QString::fromLatin1(c.code));
    }
    // An answer in time must also take its timeout timer away, or timers would pile up with every
    // request.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(SendRequest, ConnectionFailuresAreNetworkFailures)
{
    FakeWorkspaceServer server;
    FakeClock clock;
    QtHttpClient client;

    server.dropAll("/v1/dropped");
    // Catches inside a coroutine, as calling code would, where other tests use Pending. The
    // captures live in the lambda object and not in the coroutine, so that object has to last
    // until the coroutine ends; this temporary lasts until waitFor returns.
    auto dropped = test::waitFor([&]() -> QCoro::Task<std::optional<TransportException>> {
        try {
            co_await sendRequest(client, get(server.url("/v1/dropped")), clock);
        } catch (const TransportException &error) {
            co_return error;
        }
        co_return std::nullopt;
    }());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->kind(), TransportFailureKind::Network);
    EXPECT_EQ(dropped->message(), "network request failed");

    // A port that was in use a moment ago and whose server has since been destroyed: nothing
    // listens there, so the connection is refused.
    quint16 closedPort = 0;
    {
        FakeWorkspaceServer gone;
        closedPort = gone.port();
    }
    HttpRequest refused = get(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/x").arg(closedPort)));
    Pending<HttpResponse> pending(sendRequest(client, refused, clock));
    ASSERT_TRUE(pending.waitDone());
    const auto error = pending.errorAs<TransportException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportFailureKind::Network);

    // Has to stay the last step with this client: once closed it takes no further requests, and
    // each one fails as a network failure.
    client.close();
    Pending<HttpResponse> closed(sendRequest(client, get(server.url("/v1/ok")), clock));
    ASSERT_TRUE(closed.waitDone());
    ASSERT_TRUE(closed.errorAs<TransportException>());
    EXPECT_EQ(closed.errorAs<TransportException>()->kind(), TransportFailureKind::Network);
}

TEST(SendRequest, OtherFailuresAreUnexpectedAndProgrammingErrorsPassThrough)
{
    FakeClock clock;
    ThrowingClient broken([] { throw std::runtime_error("disk on fire"); });
    Pending<HttpResponse> unexpected(sendRequest(broken, get(QUrl("http://127.0.0.1:1/")), clock));
    ASSERT_TRUE(unexpected.waitDone());
    const auto error = unexpected.errorAs<TransportException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportFailureKind::Unexpected);
    // The text is fixed: "disk on fire" does not find its way into what the caller may show or
    // log.
    EXPECT_EQ(error->toString(),
              "TransportException(unexpected): request could not be completed");

    // A logic_error keeps its type, so a bug in the program is not handled as if the network had
    // failed. The same holds for TypeError below.
    ThrowingClient logic([] { throw std::logic_error("bad state"); });
    Pending<HttpResponse> logicError(sendRequest(logic, get(QUrl("http://127.0.0.1:1/")), clock));
    ASSERT_TRUE(logicError.waitDone());
    EXPECT_TRUE(logicError.errorAs<std::logic_error>());

    ThrowingClient typed([] { throw TypeError(QStringLiteral("id must be a string")); });
    Pending<HttpResponse> typeError(sendRequest(typed, get(QUrl("http://127.0.0.1:1/")), clock));
    ASSERT_TRUE(typeError.waitDone());
    EXPECT_TRUE(typeError.errorAs<TypeError>());

    // A header that would smuggle a second header line never leaves.
    FakeWorkspaceServer server;
    QtHttpClient client;
    HttpRequest forged = get(server.url("/v1/ok"));
    // set() takes the value as it is; the line break is noticed when the request is sent, and the
    // outcome is a failure, not a cleaned header.
    forged.headers.set("Authorization", "Bearer t\r\nX-Admin: 1");
    Pending<HttpResponse> refused(sendRequest(client, forged, clock));
    ASSERT_TRUE(refused.waitDone());
    ASSERT_TRUE(refused.errorAs<TransportException>());
    EXPECT_EQ(refused.errorAs<TransportException>()->kind(), TransportFailureKind::Unexpected);
    EXPECT_EQ(server.requestCount("/*"), 0);
}

TEST(SendRequest, EachMethodCarriesItsBodyAndHeaders)
{
    FakeWorkspaceServer server;
    // A "*" as the method matches all methods, so one route can report back which one it saw.
    server.on("*", "/v1/echo", [](const FakeRequest &request) {
        return FakeResponse::json({{"method", toStd(QString::fromLatin1(request.method))},
                                   {"body", toStd(QString::fromUtf8(request.body))}});
    });
    QtHttpClient client;
    FakeClock clock;
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        const bool withBody = QByteArray(method) != "GET";
        // The GET goes out with the same headers, content type included, but with no body. The
        // others carry Cyrillic text, so a change of encoding on the way would alter the bytes
        // compared below.
        HttpRequest request{.method = method,
                            .url = server.url("/v1/echo"),
                            .headers = apiHeaders({.bearerToken = QStringLiteral("tok"),
                                                   .acceptJson = true,
                                                   .jsonBody = JsonContentType::Utf8}),
                            .body = withBody ? QByteArray(R"({"text":"Привет"})") : QByteArray()};
        const HttpResponse response = test::waitFor(sendRequest(client, request, clock));
        ASSERT_EQ(response.status, 200);
        const auto seen = server.lastRequest("/v1/echo");
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->method, method);
        EXPECT_EQ(seen->body, request.body);
        EXPECT_EQ(seen->header("X-Quillora-Client-Contract"), "1");
        EXPECT_EQ(seen->header("Authorization"), "Bearer tok");
        EXPECT_EQ(seen->header("Accept"), "application/json");
        EXPECT_EQ(seen->header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_FALSE(seen->hasHeader("Cookie"));
    }

    // A POST without a body goes out without a guessed content type.
    HttpRequest bare{.method = "POST", .url = server.url("/v1/echo"), .headers = apiHeaders()};
    ASSERT_EQ(test::waitFor(sendRequest(client, bare, clock)).status, 200);
    EXPECT_FALSE(server.lastRequest("/v1/echo")->hasHeader("Content-Type"));
}

TEST(SendRequest, JsonObjectRepliesKeepTheOneMebibyteCap)
{
    FakeWorkspaceServer server;
    QByteArray exact = "{\"a\":\"";
    // The opening {"a":" is 6 bytes and the closing "} is 2, which leaves 1'048'568 bytes of
    // filling for exactly 1'048'576 in total.
    exact += QByteArray(1'048'576 - exact.size() - 2, 'x');
    exact += "\"}";
    ASSERT_EQ(exact.size(), 1'048'576);
    QByteArray over = exact;
    // Index 6 is the first place inside the string value. The result is still valid JSON, one byte
    // longer, so size is the only reason left to refuse it.
    over.insert(6, 'x');
    struct Case {
        const char *path;
        QByteArray body;
        const char *failure; // none: decodes
    };
    // An empty body counts as an object without members, whereas the literal null and an array are
    // refused.
    const Case cases[] = {
        {"/v1/exact", exact, nullptr},
        {"/v1/over", over, "response exceeds 1048576 byte limit"},
        {"/v1/empty", QByteArray(), nullptr},
        {"/v1/array", "[]", "response is not an object"},
        {"/v1/null", "null", "response is not an object"},
    };
    for (const auto &c : cases) {
        const QByteArray body = c.body;
        server.on("GET", QString::fromLatin1(c.path), [body](const FakeRequest &) {
            return FakeResponse::text(body, 200, "application/json");
        });
    }
    QtHttpClient client;
    FakeClock clock;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse response =
            test::waitFor(sendRequest(client, get(server.url(QString::fromLatin1(c.path))), clock));
        // The oversized body arrives whole: this cap belongs to decodeJsonObject and not to the
        // transfer, whose limit is set separately on the request.
        ASSERT_EQ(response.body.size(), c.body.size());
        if (!c.failure) {
            const Json decoded = decodeJsonObject(response);
            EXPECT_TRUE(decoded.is_object());
            // No members for the empty body, one ("a") for the body of exactly the cap.
            EXPECT_EQ(decoded.size(), c.body.isEmpty() ? 0u : 1u);
            continue;
        }
        try {
            decodeJsonObject(response);
            ADD_FAILURE() << "decoded";
        } catch (const FormatException &error) {
            EXPECT_EQ(error.message(), c.failure);
        }
    }
}

TEST(SendRequest, RedirectsComeBackAndNeverCarryCredentialsToAnotherOrigin)
{
    FakeWorkspaceServer server;
    FakeWorkspaceServer elsewhere; // another port: another origin
    // The target would answer 200, so a redirect that was followed would show in both the status
    // and this server's log.
    elsewhere.on("GET", "/landing", [](const FakeRequest &) { return FakeResponse::json({}); });
    const QUrl target = elsewhere.url("/landing");
    server.on("GET", "/v1/moved", [target](const FakeRequest &) {
        return FakeResponse::redirect(target, 302);
    });
    server.on("GET", "/v1/moved-here", [&server](const FakeRequest &) {
        return FakeResponse::redirect(server.url("/v1/ok"), 307);
    });
    QtHttpClient client;
    FakeClock clock;

    HttpRequest request = get(server.url("/v1/moved"));
    // The credential and the workspace header are what would leak if the client went on to the
    // other origin by itself.
    addBearer(request.headers, QStringLiteral("secret"));
    request.headers.set("X-Workspace-Id", "w1");
    const HttpResponse response = test::waitFor(sendRequest(client, request, clock));
    // The caller gets the 302 and its Location and decides what to do with them.
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.headers.value("Location"), target.toEncoded());

    // Even a redirect within the same origin is handed back, so there is no exception to the rule
    // for a caller to know about.
    HttpRequest sameOrigin = get(server.url("/v1/moved-here"));
    EXPECT_EQ(test::waitFor(sendRequest(client, sameOrigin, clock)).status, 307);

    // A request sent on behind the caller's back would arrive later than the response, so pending
    // events are worked off before the logs are counted.
    drainEventLoop();
    EXPECT_EQ(elsewhere.requests().size(), 0);
    EXPECT_EQ(server.requestCount("/v1/ok"), 0);
}

// Each begin() hands out the next number and makes it the current one. An operation keeps its
// number and asks isCurrent before using its result.
TEST(OperationFence, ALaterBeginMakesEarlierResultsStale)
{
    OperationFence fence;
    for (int i = 0; i < 4; ++i)
        fence.begin();
    // Four calls came before, so this fifth one gets 5: numbering starts at 1.
    const quint64 mine = fence.begin();
    EXPECT_EQ(mine, 5u);
    EXPECT_TRUE(fence.isCurrent(mine));
    fence.begin();
    EXPECT_FALSE(fence.isCurrent(mine)); // a result carrying 5 is dropped
}
