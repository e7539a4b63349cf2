/*
 * Plays the session calls of AuthApi (reading the context, renewing, logging out) against the fake
 * workspace server through the real HTTP client stack. The fixture seeds one account with two
 * workspaces and takes its token straight from the server's auth state, so no sign-in request
 * comes first. The tests shape the server's reply, await the call, and check the result or
 * exception and often the request as the server received it. Timeouts and session times follow the
 * shared fake clock, which the tests advance by hand.
 */
#include "auth_fixture.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/data/auth_exception.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

struct AuthApiTest : ::testing::Test {
    // The order matters: `api` refers to the client and clock inside `env`, and the token can only
    // be issued once the account is seeded.
    AuthServer env;
    AuthApi api{env.server.baseUrl(), env.client, env.clock};
    QString userId = env.seedAnn();
    QString token = env.auth.issueSession(userId);
};

} // namespace

TEST_F(AuthApiTest, ReadsTheSessionContextWithTheSessionHeaders)
{
    // No workspace header goes out here because `env.workspaceId` is unset, so the id passed as
    // the preference decides between the two memberships.
    const auto chosen = test::waitFor(api.sessionContext(QStringLiteral("w2"), token));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->workspace.id, QStringLiteral("w2")); // the server left the choice to us
    EXPECT_EQ(chosen->user.id, userId);
    EXPECT_EQ(chosen->memberships.size(), 2);

    const FakeRequest request = *env.server.lastRequest("/v1/session/me", "GET");
    // The whole list is compared, so this also proves the order of the headers and that
    // X-Workspace-Id is absent.
    EXPECT_EQ(clientHeaders(request),
              (QStringList{QStringLiteral("X-Quillora-Client-Contract: 1"),
                           QStringLiteral("Authorization: Bearer ") + token,
                           QStringLiteral("Accept: application/json")}));

    // With the workspace header the server names the active workspace itself.
    env.workspaceId = QStringLiteral("w1");
    // The preference is still w2, but the workspace named by the server wins.
    const auto active = test::waitFor(api.sessionContext(QStringLiteral("w2"), token));
    EXPECT_EQ(active->workspace.id, QStringLiteral("w1"));
    EXPECT_EQ(active->role, QStringLiteral("admin"));
    EXPECT_TRUE(active->canAdministerMembers());

    // A person without any workspace has no context.
    const QString loner = env.auth.addAccount(QStringLiteral("solo@example.com"), std::nullopt);
    // The token is valid, so this is an empty result and not an exception: being signed in without
    // a workspace is a normal state.
    EXPECT_EQ(test::waitFor(api.sessionContext(std::nullopt, env.auth.issueSession(loner))),
              std::nullopt);
}

TEST_F(AuthApiTest, RenewsAndLogsOut)
{
    // Moves the clock away from the moment the first session was issued, so the checks below can
    // tell renewed times from the old ones.
    env.clock.advance(1h);
    const Session renewed = test::waitFor(api.renew(token));
    EXPECT_NE(renewed.token, token);
    EXPECT_EQ(renewed.issuedAt, env.clock.now());
    // The 8 hours count from the renewal, not from the first sign-in.
    EXPECT_EQ(renewed.expiresAt, env.clock.now() + 8h);
    EXPECT_FALSE(env.auth.isSessionValid(token));
    // The renewal request still carries the old token, although that token is dead as soon as the
    // reply has been made.
    const QStringList sessionHeaders{QStringLiteral("X-Quillora-Client-Contract: 1"),
                                     QStringLiteral("Authorization: Bearer ") + token,
                                     QStringLiteral("Accept: application/json")};
    const FakeRequest request = *env.server.lastRequest("/v1/session/renew", "POST");
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(clientHeaders(request), sessionHeaders);

    test::waitFor(api.logout(renewed.token));
    EXPECT_FALSE(env.auth.isSessionValid(renewed.token));
    const FakeRequest logout = *env.server.lastRequest("/v1/session/logout", "POST");
    EXPECT_TRUE(logout.body.isEmpty());
    // Authorization is second in the order shown above. value() gives an empty string if the
    // header is missing, so the check fails cleanly instead of reading past the list.
    EXPECT_EQ(clientHeaders(logout).value(1), QStringLiteral("Authorization: Bearer ") + renewed.token);

    // Logout ignores the reply; only a failed exchange raises.
    env.server.failNext("/v1/session/logout", 500, QStringLiteral("boom"));
    // The token is already revoked and the server answers 500, yet the call ends without an
    // exception.
    test::waitFor(api.logout(renewed.token));
}

TEST_F(AuthApiTest, FailuresBecomeAuthExceptions)
{
    struct Case {
        const char *name;
        // Takes the path as an argument, so that one row can be played against both endpoints.
        std::function<void(FakeWorkspaceServer &, const QString &path)> arm;
        bool sessionExpired;
        const char *contextMessage; // for /v1/session/me; the renewal's differs only by text
        const char *renewMessage;
        // Left empty where the text is not compared; the 401 row has its own fixed detail in the
        // handler below.
        QString detail;
    };
    const auto respond = [](FakeResponse response) {
        // The reply is captured by value, because the returned function is called long after
        // respond() has ended.
        return [response](FakeWorkspaceServer &server, const QString &path) {
            server.respondNext(path, response);
        };
    };
    const Case cases[] = {
        {"401 with a body that is not JSON",
         respond(FakeResponse::text("denied", 401)), true, "", "", {}},
        {"500 with a code", respond(FakeResponse::error(500, QStringLiteral("boom"))), false,
         "Не удалось получить профиль", "Сессия не продлена", QStringLiteral("HTTP 500 (boom)")},
        {"403 with a numeric code",
         respond(FakeResponse::errorJson(403, parseJson(R"({"code":42})"))), false,
         "Не удалось получить профиль", "Сессия не продлена", QStringLiteral("HTTP 403 (42)")},
        {"503 without a body", respond(FakeResponse::error(503, std::nullopt)), false,
         "Не удалось получить профиль", "Сессия не продлена", QStringLiteral("HTTP 503")},
        {"201 is not 200", respond(FakeResponse::json(Json::object(), 201)), false,
         "Не удалось получить профиль", "Сессия не продлена", QStringLiteral("HTTP 201")},
        {"200 with an incomplete body", respond(FakeResponse::json(parseJson(R"({"x":1})"))), false,
         "Сервер вернул неполный профиль", "Сервер вернул неполный ответ", {}},
        {"200 with a member of the wrong type",
         respond(FakeResponse::json(parseJson(R"({"user":{"id":"u","displayName":5},"workspace":{},
                                                  "sessionToken":7,"expiresAt":"2026-01-02"})"))),
         false, "Сервер вернул неполный профиль", "Сервер вернул неполный ответ", {}},
        {"dropped connection",
         [](FakeWorkspaceServer &server, const QString &path) {
             server.dropAll(path);
         }, false,
         "Не удалось связаться с сервером", "Не удалось связаться с сервером",
         QStringLiteral("auth request network: network request failed")},
    };
    for (const auto &c : cases) {
        // Eight rows on two endpoints make sixteen runs, with a separate expected message for each
        // endpoint.
        for (const bool renewal : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (renewal ? " (renew)" : " (session/me)"));
            const QString path = renewal ? QStringLiteral("/v1/session/renew")
                                         : QStringLiteral("/v1/session/me");
            c.arm(env.server, path);
            // The exception is kept and thrown again later, so the faults are cleared on every
            // path before a check can leave the test. A null pointer means that the call wrongly
            // succeeded.
            std::exception_ptr failure;
            try {
                if (renewal)
                    test::waitFor(api.renew(token));
                else
                    test::waitFor(api.sessionContext(std::nullopt, token));
            } catch (...) {
                failure = std::current_exception();
            }
            env.server.clearFaults();
            ASSERT_TRUE(failure);
            try {
                // The handler for the expired session stands first, so a 401 is recognised by its
                // type. An exception of any other kind leaves the test and fails it.
                std::rethrow_exception(failure);
            } catch (const AuthSessionExpiredException &error) {
                EXPECT_TRUE(c.sessionExpired);
                EXPECT_EQ(error.message(), QStringLiteral("Сессия истекла"));
                EXPECT_EQ(error.detail(), QStringLiteral("invalid_session (HTTP 401)"));
            } catch (const AuthException &error) {
                EXPECT_FALSE(c.sessionExpired);
                EXPECT_EQ(error.message(),
                          QString::fromUtf8(renewal ? c.renewMessage : c.contextMessage));
                if (!c.detail.isEmpty()) {
                    EXPECT_EQ(error.detail(), c.detail);
                }
                EXPECT_EQ(error.toString(),
                          QStringLiteral("AuthException: %1 (%2)").arg(error.message(), error.detail()));
            }
        }
    }
    // The replies above came in place of the real renewal, so no failed attempt has used up the
    // token.
    EXPECT_TRUE(env.auth.isSessionValid(token));
}

TEST_F(AuthApiTest, TimesOutAfterTwentySecondsOnTheClock)
{
    env.server.hold("/v1/session/me");
    Pending<std::optional<SessionContext>> pending(api.sessionContext(std::nullopt, token));
    // The clock may move only once the request has reached the server, or the advance could come
    // before the limit has started to run.
    ASSERT_TRUE(env.server.waitForHeld(1));
    // One microsecond short of 20 s the call must still be pending; the next microsecond ends it.
    env.clock.advance(20s - 1us);
    EXPECT_FALSE(pending.isDone());
    env.clock.advance(1us);
    ASSERT_TRUE(pending.waitDone());
    const auto error = pending.errorAs<AuthException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Не удалось связаться с сервером"));
    EXPECT_EQ(error->detail(), QStringLiteral("auth request timeout: request timed out after 20s"));
    env.server.clearFaults();
}

TEST_F(AuthApiTest, NeverCarriesTheSessionToARedirectTargetOnAnotherOrigin)
{
    // A second server listens on its own port, which makes it another origin.
    FakeWorkspaceServer elsewhere;
    const QUrl target = elsewhere.url("/v1/session/me");
    // A client that follows a 307 repeats the same request at the target, so this is the reply
    // that could carry the headers over.
    env.server.respondNext("/v1/session/me", FakeResponse::redirect(target, 307));
    env.workspaceId = QStringLiteral("w1");

    const auto error = failureOf<AuthException>(api.sessionContext(std::nullopt, token));
    EXPECT_EQ(error.message(), QStringLiteral("Не удалось получить профиль"));
    // The redirect is not followed but reported like any other status that is not 200.
    EXPECT_EQ(error.detail(), QStringLiteral("HTTP 307"));
    // The request to our own server carried both headers; the other origin saw nothing.
    const FakeRequest sent = *env.server.lastRequest("/v1/session/me");
    EXPECT_TRUE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.header("X-Workspace-Id"), "w1");
    // Lets a request that was already under way arrive, so that the empty list below means
    // something.
    drainEventLoop();
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}
