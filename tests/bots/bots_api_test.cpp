// The bots client against the fake workspace server: requests, replies, refusals, and the one
// repeat with a renewed token after HTTP 401.

#include "api_fixture.h"
#include "auth/qt_printers.h"
#include "core/net/transport_exception.h"
#include "fake_bots_api.h"
#include "fake_server_bots.h"
#include "features/bots/data/http_bots_api.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The client under test reads currentToken through a callback and reports a lost session through
// another, so tests steer a renewal by changing currentToken and observe the outcome in
// revalidations. By default currentToken equals the token passed to calls, which leaves nothing to
// repeat with after a 401.
class BotsApiTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // The id mixes a slash, a space, a non-ASCII letter, reserved characters and trailing
        // dots, so a path built without proper encoding misses this bot.
        state.addBot(QStringLiteral("b/1 ü?#%+&=.."), QStringLiteral("Deploy"));
        state.addBot(QStringLiteral("b2"), QStringLiteral("Alerts"));
    }

    HttpBotsApi::Revalidate revalidateCounter()
    {
        // Captures live in the closure and not in the coroutine frame, so the closure has to
        // outlive any task it returns.
        return [this]() -> QCoro::Task<> {
            ++revalidations;
            co_return;
        };
    }

    // The failure text of `task`; fails the test when it ends otherwise.
    template<typename T>
    QString failureText(QCoro::Task<T> task)
    {
        const auto failure = failureOf<BotsApiException>(std::move(task));
        // Any other outcome yields an empty string, so a comparison with an expected message fails
        // as well.
        return failure ? failure->message() : QString();
    }

    FakeBotsState &state = installBotsRoutes(server, clock);
    std::optional<QString> currentToken = token;
    int revalidations = 0;
    // The lambda reads currentToken at the moment of the call, so a test can change it after
    // construction. The members it uses have to stay declared above api.
    HttpBotsApi api{server.baseUrl(), client, clock, [this] { return currentToken; },
                    revalidateCounter()};
};

} // namespace

TEST_F(BotsApiTest, RequestsAsTheServerSeesThem)
{
    // The slash becomes %2F so that the id stays one path segment, and "ü" becomes its two UTF-8
    // bytes, %C3%BC; the dots need no encoding and stay.
    const QByteArray botSegment = "b%2F1%20%C3%BC%3F%23%25%2B%26%3D..";
    struct Case {
        const char *name;
        // Holds a function and not a started task, so each request goes out inside its own loop
        // pass and lastRequest belongs to that row.
        std::function<QCoro::Task<>()> call;
        QByteArray method;
        QByteArray rawPath;
        QByteArray body;
    };
    const Case cases[] = {
        {"list", [&]() -> QCoro::Task<> { co_await api.list(token); }, "GET", "/v1/bots", ""},
        {"create",
         [&]() -> QCoro::Task<> {
             // The caller gives only a command id and a name; the seven scopes expected in the
             // body are added by the client.
             co_await api.create(QStringLiteral("cmd-1"), QStringLiteral("Сборка"), token);
         },
         "POST", "/v1/bots",
         R"({"commandId":"cmd-1","name":"Сборка","scopes":["chats:read","messages:read",)"
         R"("messages:write","attachments:write","users:read","reactions:write","events:read"]})"},
        {"rotate",
         [&]() -> QCoro::Task<> {
             co_await api.rotate(QStringLiteral("b/1 ü?#%+&=.."), QStringLiteral("cmd-2"), token);
         },
         "POST", "/v1/bots/" + botSegment + "/rotate", R"({"commandId":"cmd-2"})"},
        {"revoke",
         [&]() -> QCoro::Task<> {
             // The DELETE carries a JSON body, since the command id travels there for this method
             // too.
             co_await api.revoke(QStringLiteral("b/1 ü?#%+&=.."), QStringLiteral("cmd-3"), token);
         },
         "DELETE", "/v1/bots/" + botSegment, R"({"commandId":"cmd-3"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::waitFor(c.call());
        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->rawPath, c.rawPath);
        EXPECT_TRUE(request->query.isEmpty());
        EXPECT_EQ(compactBody(*request), c.body);
        // Accept is expected only on the GET and Content-Type only on requests with a body. Both
        // names are passed to headerOrder below, so a superfluous one would show up as well as a
        // wrong order.
        const QList<QByteArray> expected =
            c.method == "GET"
                ? QList<QByteArray>{"X-Quillora-Client-Contract", "Authorization", "Accept",
                                    "X-Workspace-Id"}
                : QList<QByteArray>{"X-Quillora-Client-Contract", "Authorization", "Content-Type",
                                    "X-Workspace-Id"};
        EXPECT_EQ(headerOrder(*request, {"X-Quillora-Client-Contract", "Authorization", "Accept",
                                         "Content-Type", "X-Workspace-Id"}),
                  expected);
        EXPECT_EQ(request->header("Authorization"), "Bearer " + token.toUtf8());
    }
}

TEST_F(BotsApiTest, Replies)
{
    const auto bots = test::waitFor(api.list(token));
    ASSERT_EQ(bots.size(), 2u);
    EXPECT_EQ(bots[0].name, "Deploy");
    EXPECT_EQ(bots[0].scopes, QStringList{"chats:read"});
    EXPECT_FALSE(bots[0].revokedAt); // "revokedAt": null

    const CreatedBot created = test::waitFor(api.create(QStringLiteral("c1"), QStringLiteral("CI"), token));
    EXPECT_EQ(created.bot.name, "CI");
    // Seven is the client's own scope list, in contrast to the single scope of the seeded bots.
    EXPECT_EQ(created.bot.scopes.size(), 7);
    EXPECT_EQ(created.token, state.bot(created.bot.id)->key);
    // The printable form must leave the key out, so that logging a created bot does not reveal it.
    EXPECT_FALSE(created.toString().contains(created.token));

    const QString rotated = test::waitFor(api.rotate(created.bot.id, QStringLiteral("c2"), token));
    // The server state now holds the new key, while created.token is still the copy from before
    // the rotation; the two checks together show that the key was replaced and returned.
    EXPECT_EQ(rotated, state.bot(created.bot.id)->key);
    EXPECT_NE(rotated, created.token);

    test::waitFor(api.revoke(QStringLiteral("b2"), QStringLiteral("c3"), token)); // 204, no body
    EXPECT_TRUE(state.bot(QStringLiteral("b2"))->revokedAt);
    // A revoked bot stays in the list at its old position, and its revocation time survives the
    // trip through JSON.
    EXPECT_EQ(test::waitFor(api.list(token)).at(1).revokedAt, state.bot(QStringLiteral("b2"))->revokedAt);
}

TEST_F(BotsApiTest, RefusalsByStatusAndCode)
{
    // Either the status or the error code can decide: 403 without a code reads the same as 400
    // with bot_forbidden, and 401 the same as 400 with invalid_session. Other refusals fall back
    // to a text with the HTTP status, even when the body is HTML.
    struct Case {
        const char *name;
        FakeResponse response;
        const char *message;
        int revalidations;
    };
    const QString forbidden =
        QStringLiteral("Управлять ботами могут только владелец или администратор воркспейса");
    const Case cases[] = {
        {"403", FakeResponse::error(403, std::nullopt),
         "Управлять ботами могут только владелец или администратор воркспейса", 0},
        {"400 bot_forbidden", FakeResponse::error(400, QStringLiteral("bot_forbidden")),
         "Управлять ботами могут только владелец или администратор воркспейса", 0},
        {"409", FakeResponse::error(409, QStringLiteral("conflict")),
         "Запрос ботов отклонён (HTTP 409)", 0},
        {"500 with HTML", FakeResponse::text("<h1>down</h1>", 500), "Запрос ботов отклонён (HTTP 500)",
         0},
        {"401", FakeResponse::error(401, std::nullopt), "Сессия истекла. Войдите снова.", 1},
        {"400 invalid_session", FakeResponse::error(400, QStringLiteral("invalid_session")),
         "Сессия истекла. Войдите снова.", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives across all rows, so the counter has to restart for each of them.
        revalidations = 0;
        server.respondNext(QStringLiteral("/v1/bots"), c.response);
        EXPECT_EQ(failureText(api.list(token)), QString::fromUtf8(c.message));
        // In the two session rows the held token equals the refused one, so the client revalidates
        // without a second request. A repeat would get the normal reply, since the canned one is
        // used up, and the list would succeed.
        EXPECT_EQ(revalidations, c.revalidations);
    }
    // With somebody else as manager the fake server refuses by itself, so this covers its own
    // permission check and not a canned reply.
    state.managers.insert(QStringLiteral("someone-else"));
    EXPECT_EQ(failureText(api.list(token)), forbidden);
}

TEST_F(BotsApiTest, OneRepeatWithARenewedToken)
{
    // Issued by the fake server, because the repeat reaches the real route and needs a token that
    // is accepted there.
    const QString renewed = fakeSessions(server).issue(QStringLiteral("u1"));
    currentToken = renewed;
    server.failNext(QStringLiteral("/v1/bots/*"), 401, QStringLiteral("invalid_session"));
    // The call passes the old token while currentToken already holds the renewed one; that
    // difference is what permits the repeat.
    test::waitFor(api.rotate(QStringLiteral("b2"), QStringLiteral("cmd-7"), token));
    const auto requests = server.requestsTo(QStringLiteral("/v1/bots/b2/rotate"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + renewed.toUtf8());
    EXPECT_EQ(compactBody(requests[0]), compactBody(requests[1])); // the same command id
    // The repeat succeeded, so the session counts as alive and must not be revalidated.
    EXPECT_EQ(revalidations, 0);

    // Refused again with the renewed token: revalidate once and fail.
    server.clearRequests();
    // Two refusals cover the first request and its repeat. The limit of one repeat shows in the
    // request count of 2 below.
    server.failNext(QStringLiteral("/v1/bots/*"), 401, std::nullopt, 2);
    EXPECT_EQ(failureText(api.revoke(QStringLiteral("b2"), QStringLiteral("cmd-8"), token)),
              "Сессия истекла. Войдите снова.");
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/bots/*")), 2);
    EXPECT_EQ(revalidations, 1);

    // No other token at hand: no repeat.
    for (const std::optional<QString> &held : {std::optional<QString>(token), std::optional<QString>()}) {
        server.clearRequests();
        revalidations = 0;
        // Either the same token that was just refused or none at all; neither is worth a second
        // request.
        currentToken = held;
        // Only one refusal is queued, so a wrongful repeat would succeed and be caught by both the
        // message and the count.
        server.failNext(QStringLiteral("/v1/bots"), 401, std::nullopt);
        EXPECT_EQ(failureText(api.list(token)), "Сессия истекла. Войдите снова.");
        EXPECT_EQ(server.requestCount(QStringLiteral("/v1/bots")), 1);
        EXPECT_EQ(revalidations, 1);
    }
}

TEST_F(BotsApiTest, MalformedRepliesTransportAndClose)
{
    // All bodies arrive with status 200, so the failure comes from parsing alone. They go from a
    // missing or mistyped list through bad elements, scopes, dates and ids to a wrong root and
    // plain text; one bad bot rejects the whole reply.
    for (const char *body : {R"({})", R"({"bots":{}})", R"({"bots":[1]})",
                             R"({"bots":[{"id":"b","name":"n","scopes":[1]}]})",
                             R"({"bots":[{"id":"b","name":"n","scopes":[],"revokedAt":"never"}]})",
                             R"({"bots":[{"id":5,"name":"n","scopes":[]}]})", "[]", "nope"}) {
        SCOPED_TRACE(body);
        server.respondNext(QStringLiteral("/v1/bots"), FakeResponse::text(body, 200));
        EXPECT_THROW(test::waitFor(api.list(token)), FormatException);
    }
    // The bot object is empty and the reply has no token, so a success status alone must not
    // produce a CreatedBot.
    server.respondNext(QStringLiteral("/v1/bots"), FakeResponse::json({{"bot", Json::object()}}, 201));
    EXPECT_THROW(test::waitFor(api.create(QStringLiteral("c"), QStringLiteral("n"), token)),
                 FormatException);

    server.dropAll(QStringLiteral("/v1/bots"));
    // A lost connection keeps its own exception type and is not turned into a BotsApiException
    // with a refusal text.
    EXPECT_THROW(test::waitFor(api.list(token)), TransportException);
    // dropAll stays in force until cleared, and the last call of this test needs a working server.
    server.clearFaults();

    // Empty the log first, so that the zero count below proves these ids are refused before
    // anything is sent. As path segments they would change the address: "/v1/bots/.." resolves to
    // "/v1/". The message has no status because there was no reply.
    server.clearRequests();
    for (const char *id : {"", ".", ".."})
        EXPECT_EQ(failureText(api.revoke(QString::fromLatin1(id), QStringLiteral("c"), token)),
                  "Запрос ботов отклонён");
    EXPECT_EQ(server.requestCount(QStringLiteral("/*")), 0);

    // close() closes the client the bots client was given.
    QtHttpClient own;
    WorkspaceScopedClient ownScoped{own, server.baseUrl(), [] { return QStringLiteral("w1"); }};
    // Needs neither a token nor a revalidation callback, because the closed client fails before
    // any reply could call for them.
    HttpBotsApi pane{server.baseUrl(), ownScoped, clock, [] { return std::nullopt; }, nullptr};
    pane.close();
    EXPECT_THROW(test::waitFor(pane.list(token)), TransportException);
    EXPECT_NO_THROW(test::waitFor(api.list(token))); // the other client is untouched
}

TEST(FakeBotsApi, ScriptsLogsAndClose)
{
    FakeBotsApi bots;
    // Outcomes are scripted per method before the call, so one fake can let revoke succeed and
    // rotate fail.
    bots.onRevoke.succeed();
    bots.onRotate.fail(BotsApiException(QStringLiteral("Запрос ботов отклонён (HTTP 409)")));
    test::waitFor(bots.revoke(QStringLiteral("b1"), QStringLiteral("c1"), QStringLiteral("t")));
    EXPECT_THROW(test::waitFor(bots.rotate(QStringLiteral("b1"), QStringLiteral("c2"),
                                           QStringLiteral("t"))),
                 BotsApiException);
    // The log keeps the arguments by name, token included, so a test can check which token a
    // caller passed.
    EXPECT_EQ(bots.log.argsOf(QStringLiteral("revoke")).at(0),
              (Json{{"botId", "b1"}, {"commandId", "c1"}, {"token", "t"}}));
    bots.close();
    EXPECT_TRUE(bots.closed);
}
