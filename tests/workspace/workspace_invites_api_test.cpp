// The workspace and chat invite clients: what they send, and how each failure reads.

#include "features/realtime/domain/socket_event.h"
#include "features/workspace/data/http_chat_invites_api.h"
#include "features/workspace/data/http_workspace_invites_api.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Exercises the workspace and chat invite clients over HTTP against a fake server and checks both
// directions: the request each operation produces, and the value or exception each reply turns
// into. Both clients share one WorkspaceServer, so the session token, the clock and the recorded
// requests are common to all calls of a test. Most tests walk a table of cases; where a case needs
// a particular reply, it is queued before the call starts. SetUp seeds one invite and keeps the
// token needed to preview and accept it.
class InvitesApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slash in the id exposes an id pasted raw into a path: resend has to ask for `i%2F1`,
        // a single segment, where `i/1` would make two.
        inviteToken = env.state.addInvite(QStringLiteral("i/1"), QStringLiteral("guest@example.com"));
    }

    // Must stay ahead of the two clients: members are initialised in declaration order, and both
    // clients are built from its URL, client and clock. It is also destroyed after them, so its
    // destructor settles the open exchanges once the clients are gone.
    WorkspaceServer env;
    HttpWorkspaceInvitesApi api{env.server.baseUrl(), env.client, env.clock};
    HttpChatInvitesApi chats{env.server.baseUrl(), env.client, env.clock};
    QString inviteToken;
};

QStringList headersOf(const FakeRequest &request)
{
    return clientHeaders(request);
}

} // namespace

// The cases run in table order against one server state, so the seeded invite is previewed,
// accepted and resent before the revoke case withdraws it.
TEST_F(InvitesApiTest, RequestsByOperation)
{
    const QString bearer = QStringLiteral("Authorization: Bearer ") + env.token;
    const struct {
        const char *name;
        // The operations return different types; each wrapper awaits its own and drops the result,
        // so that all of them fit one signature. Nothing is sent until the loop invokes the
        // wrapper.
        std::function<QCoro::Task<>()> call;
        QByteArray method;
        QByteArray path;
        // Expected compact JSON. Empty means that the body is not compared in the loop, as for
        // preview and accept: their bodies hold a token known only at run time and are checked
        // after it.
        QByteArray body;
        // Compared as a whole list, order included, so a surplus header fails as much as a lacking
        // one. That is how the preview case proves that no Authorization goes out. An empty list
        // skips the comparison.
        QStringList headers;
    } cases[] = {
        {"list", [&]() -> QCoro::Task<> { co_await api.list(env.token); }, "GET",
         "/v1/workspace/invites", "",
         {"X-Quillora-Client-Contract: 1", "Accept: application/json", bearer, "X-Workspace-Id: w1"}},
        {"create with e-mail and label, no expiry",
         [&]() -> QCoro::Task<> {
             // The padded address and label have to arrive trimmed, and the 24 hours leave no
             // trace: the expected body is compared whole and has only commandId, email and label.
             co_await api.create("c1", QStringLiteral(" a@example.com "), std::chrono::hours(24),
                                 QStringLiteral(" Подрядчик "), env.token);
         },
         "POST", "/v1/workspace/invites",
         R"({"commandId":"c1","email":"a@example.com","label":"Подрядчик"})",
         {"X-Quillora-Client-Contract: 1", "Accept: application/json", bearer,
          "Content-Type: application/json", "X-Workspace-Id: w1"}},
        {"create with blanks",
         [&]() -> QCoro::Task<> {
             // Three spaces and an empty string both count as not given: the fields are left out
             // of the body, not sent as empty strings.
             co_await api.create("c2", QStringLiteral("   "), std::nullopt, QString(), env.token);
         },
         "POST", "/v1/workspace/invites", R"({"commandId":"c2"})", {}},
        {"preview without a session",
         [&]() -> QCoro::Task<> { co_await api.preview(inviteToken); }, "POST",
         "/v1/workspace/invites/preview", "",
         {"X-Quillora-Client-Contract: 1", "Accept: application/json",
          "Content-Type: application/json", "X-Workspace-Id: w1"}},
        {"accept", [&]() -> QCoro::Task<> { co_await api.accept("c5", env.token, inviteToken); },
         "POST", "/v1/workspace/invites/accept", "", {}},
        {"resend", [&]() -> QCoro::Task<> { co_await api.resend("c3", "i/1", env.token); }, "POST",
         "/v1/workspace/invites/i%2F1/resend", R"({"commandId":"c3"})", {}},
        {"revoke", [&]() -> QCoro::Task<> { co_await api.revoke("c4", "i/1", env.token); }, "POST",
         "/v1/workspace/invites/i%2F1/revoke", R"({"commandId":"c4"})", {}},
        {"chat invite",
         [&]() -> QCoro::Task<> {
             // `w1` reaches the server by two routes: this argument becomes homeWorkspaceId in the
             // body, while the X-Workspace-Id header comes from WorkspaceScopedClient, whose
             // callback in the fixture returns the same id.
             co_await chats.accept("c6", QStringLiteral("w1"), env.token, QStringLiteral("chat-token"));
         },
         "POST", "/v1/chat-invites/accept",
         R"({"commandId":"c6","token":"chat-token","homeWorkspaceId":"w1"})",
         {"X-Quillora-Client-Contract: 1", "Accept: application/json", bearer,
          "Content-Type: application/json", "X-Workspace-Id: w1"}},
    };
    // Registers the token the chat case sends, so that the server has an outcome to answer with.
    // Only the request is examined here, not the outcome.
    env.state.chatInvites.insert(QStringLiteral("chat-token"), parseJson(R"({"next":"create_workspace"})"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The call has to be over before lastRequest() is read, or the checks could meet the
        // request of the previous case.
        test::waitFor(c.call());
        const auto request = env.server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        // The raw path keeps the percent-encoding as sent; a decoded one would show `i/1` and hide
        // whether the id had been escaped.
        EXPECT_EQ(request->rawPath, c.path);
        EXPECT_TRUE(request->rawQuery.isEmpty());
        if (!c.body.isEmpty())
            EXPECT_EQ(compactBody(*request), c.body);
        if (!c.headers.isEmpty())
            EXPECT_EQ(headersOf(*request), c.headers);
    }
    // The token travels in the body only.
    const auto preview = env.server.requestsTo(QStringLiteral("/v1/workspace/invites/preview")).last();
    EXPECT_EQ(compactBody(preview), QByteArray(R"({"token":")") + inviteToken.toUtf8() + "\"}");
    const auto accept = env.server.requestsTo(QStringLiteral("/v1/workspace/invites/accept")).last();
    // The text is compared as it stands, so field order counts: token comes before commandId here,
    // whereas the chat acceptance above starts with commandId.
    EXPECT_EQ(compactBody(accept), QByteArray(R"({"token":")") + inviteToken.toUtf8()
                                       + R"(","commandId":"c5"})");
}

TEST_F(InvitesApiTest, RepliesAreRead)
{
    const auto listed = test::waitFor(api.list(env.token));
    // Has to come before the creation below, which adds a second invite to the same server; until
    // then the seeded one is alone.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, "i/1");
    EXPECT_EQ(listed[0].email, "guest@example.com");

    const CreatedInvite created = test::waitFor(api.create("c", std::nullopt, std::nullopt, std::nullopt, env.token));
    EXPECT_TRUE(created.url.startsWith("https://quillora.example/invite#"));
    // Revokes the invite just created and not the seeded one, whose token is still previewed and
    // accepted in the next lines.
    EXPECT_EQ(test::waitFor(api.revoke("r", created.invite.id, env.token)).state,
              WorkspaceInviteState::revoked);
    EXPECT_EQ(test::waitFor(api.preview(inviteToken)).name, "Команда");
    EXPECT_EQ(test::waitFor(api.accept("a", env.token, inviteToken)).workspaceId, "w1");

    // The stored next step is the answer as long as no home workspace is named. Repeating the same
    // token with `w1` gives an acceptance that carries `w1` back.
    env.state.chatInvites.insert(QStringLiteral("t"), parseJson(R"({"next":"choose_home_workspace"})"));
    EXPECT_EQ(test::waitFor(chats.accept("x", std::nullopt, env.token, "t")).kind,
              ChatInviteOutcomeKind::chooseHomeWorkspace);
    const ChatInviteOutcome joined = test::waitFor(chats.accept("y", QStringLiteral("w1"), env.token, "t"));
    EXPECT_TRUE(joined.isAccepted());
    EXPECT_EQ(joined.homeWorkspaceId, "w1");

    // Of the two entries, the number 7 is skipped and the object is kept, which gives a size of 1.
    // The object has no e-mail: an id and an expiry are enough. An object without an expiry is not
    // skipped but fails the whole list, as the test of incomplete replies shows.
    env.server.respondNext(QStringLiteral("/*"),
                           FakeResponse::json(parseJson(R"({"invites":[7,{"id":"i2","expiresAt":"2026-05-01T00:00:00Z"}]})")));
    EXPECT_EQ(test::waitFor(api.list(env.token)).size(), 1u);
    env.server.respondNext(QStringLiteral("/*"), FakeResponse::text(""));
    test::waitFor(api.resend("c", "i/1", env.token)); // an empty reply is enough here
}

// Each case queues one reply and makes one call with fixed arguments, so any difference in the
// failure comes from the reply and from which client read it.
TEST_F(InvitesApiTest, FailuresByStatusCodeAndClient)
{
    // The exception type expected on top of WorkspaceInvitesException, which every case must
    // match. Plain stands for none of the three special types.
    enum class Kind { Plain, Session, Invalid, Disabled };
    const struct {
        const char *name;
        bool chat; // the chat invite client instead of creation
        FakeResponse reply;
        Kind kind;
        QString message;
        // The code the caller sees, which may differ from the one sent: a 401 with
        // invite_forbidden reads as invalid_session, and invite_not_found as invite_invalid. It is
        // empty when the reply carried no code.
        std::optional<QString> code;
        // A 429 always yields a wait: ` 5 ` is trimmed and read as 5, while a missing header or
        // one holding a date falls back to 60. The same invite_rate_limited code with status 400
        // yields none, and the message then says to retry later instead of naming seconds.
        std::optional<int> retryAfterSeconds;
        // For an invalid link this is `HTTP 404` even if the reply came with 200 or 410. Plain
        // failures name the path and the real status, followed by the code in brackets when there
        // is one.
        QString detail;
    } cases[] = {
        {"401 whatever the code", false, FakeResponse::error(401, QStringLiteral("invite_forbidden")),
         Kind::Session, "Сессия истекла", QStringLiteral("invalid_session"), std::nullopt, "HTTP 401"},
        {"invite_not_found reads as invalid", false, FakeResponse::error(404, QStringLiteral("invite_not_found")),
         Kind::Invalid, "Ссылка недействительна", QStringLiteral("invite_invalid"), std::nullopt, "HTTP 404"},
        {"invite_invalid with any status", false, FakeResponse::error(200, QStringLiteral("invite_invalid")),
         Kind::Invalid, "Ссылка недействительна", QStringLiteral("invite_invalid"), std::nullopt, "HTTP 404"},
        {"membership disabled", false, FakeResponse::error(403, QStringLiteral("invite_membership_disabled")),
         Kind::Disabled, "Доступ к этому пространству закрыт",
         QStringLiteral("invite_membership_disabled"), std::nullopt, "HTTP 403"},
        {"own text", false, FakeResponse::error(403, QStringLiteral("invite_forbidden")), Kind::Plain,
         "У вас нет прав на приглашения", QStringLiteral("invite_forbidden"), std::nullopt,
         "/v1/workspace/invites failed with HTTP 403 (invite_forbidden)"},
        {"own text for a bad request", false, FakeResponse::error(400, QStringLiteral("invalid_request")),
         Kind::Plain, "Проверьте адрес и заметку", QStringLiteral("invalid_request"), std::nullopt,
         "/v1/workspace/invites failed with HTTP 400 (invalid_request)"},
        {"shared conflict text", false, FakeResponse::error(409, QStringLiteral("invite_command_conflict")),
         Kind::Plain, "Повторите попытку", QStringLiteral("invite_command_conflict"), std::nullopt,
         "/v1/workspace/invites failed with HTTP 409 (invite_command_conflict)"},
        {"429 without Retry-After", false, FakeResponse::error(429, QStringLiteral("invite_rate_limited")),
         Kind::Plain, "Слишком часто. Повторите через 60 с", QStringLiteral("invite_rate_limited"), 60,
         "/v1/workspace/invites failed with HTTP 429 (invite_rate_limited)"},
        {"Retry-After of 5", false,
         FakeResponse::error(429, QStringLiteral("invite_rate_limited")).withHeader("Retry-After", " 5 "),
         Kind::Plain, "Слишком часто. Повторите через 5 с", QStringLiteral("invite_rate_limited"), 5,
         "/v1/workspace/invites failed with HTTP 429 (invite_rate_limited)"},
        {"Retry-After as a date", false,
         FakeResponse::error(429, QStringLiteral("invite_rate_limited"))
             .withHeader("Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"),
         Kind::Plain, "Слишком часто. Повторите через 60 с", QStringLiteral("invite_rate_limited"), 60,
         "/v1/workspace/invites failed with HTTP 429 (invite_rate_limited)"},
        {"rate limited without a wait", false, FakeResponse::error(400, QStringLiteral("invite_rate_limited")),
         Kind::Plain, "Слишком часто. Повторите позже", QStringLiteral("invite_rate_limited"),
         std::nullopt, "/v1/workspace/invites failed with HTTP 400 (invite_rate_limited)"},
        {"service unavailable", false, FakeResponse::error(503, QStringLiteral("app_links_not_configured")),
         Kind::Plain, "Сервис временно недоступен", QStringLiteral("app_links_not_configured"),
         std::nullopt, "/v1/workspace/invites failed with HTTP 503 (app_links_not_configured)"},
        {"HTML error page", false, FakeResponse::text("<html>oops</html>", 500, "text/html"),
         Kind::Plain, "Не удалось создать ссылку", std::nullopt, std::nullopt,
         "/v1/workspace/invites failed with HTTP 500"},
        {"chat: invalid", true, FakeResponse::error(410, QStringLiteral("group_invite_invalid")),
         Kind::Invalid, "Ссылка недействительна", QStringLiteral("invite_invalid"), std::nullopt, "HTTP 404"},
        {"chat: invite_invalid is not its code", true,
         FakeResponse::error(404, QStringLiteral("invite_invalid")), Kind::Plain,
         "Не удалось войти в группу", QStringLiteral("invite_invalid"), std::nullopt,
         "/v1/chat-invites/accept failed with HTTP 404 (invite_invalid)"},
        {"chat: own text", true, FakeResponse::error(409, QStringLiteral("group_home_workspace_conflict")),
         Kind::Plain, "Вы уже в этой группе из другого пространства",
         QStringLiteral("group_home_workspace_conflict"), std::nullopt,
         "/v1/chat-invites/accept failed with HTTP 409 (group_home_workspace_conflict)"},
        {"chat: full group", true, FakeResponse::error(409, QStringLiteral("group_member_limit_exceeded")),
         Kind::Plain, "В группе уже максимум участников", QStringLiteral("group_member_limit_exceeded"),
         std::nullopt, "/v1/chat-invites/accept failed with HTTP 409 (group_member_limit_exceeded)"},
        {"chat: unknown home", true, FakeResponse::error(404, QStringLiteral("home_workspace_not_found")),
         Kind::Plain, "Это пространство недоступно", QStringLiteral("home_workspace_not_found"),
         std::nullopt, "/v1/chat-invites/accept failed with HTTP 404 (home_workspace_not_found)"},
        {"chat: fallback", true, FakeResponse::error(500, std::nullopt), Kind::Plain,
         "Не удалось войти в группу", std::nullopt, std::nullopt,
         "/v1/chat-invites/accept failed with HTTP 500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern matches whichever endpoint the case calls. The reply has to be queued first,
        // because a QCoro task starts running as soon as it is created.
        env.server.respondNext(QStringLiteral("/*"), c.reply);
        // Kept in a named variable because the coroutine reaches its captures through the lambda
        // object; a temporary would be destroyed while the call is still suspended.
        const auto call = [&]() -> QCoro::Task<> {
            if (c.chat)
                co_await chats.accept("c", std::nullopt, env.token, "t");
            else
                co_await api.create("c", std::nullopt, std::nullopt, std::nullopt, env.token);
        };
        // Holds on to the exception instead of letting it end the test, so that one failure can be
        // asked for under several types below.
        Pending<> outcome(call());
        ASSERT_TRUE(outcome.waitDone());
        const auto failure = outcome.errorAs<WorkspaceInvitesException>();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), c.message);
        EXPECT_EQ(failure->code(), c.code);
        EXPECT_EQ(failure->detail(), c.detail);
        EXPECT_EQ(failure->retryAfter(),
                  c.retryAfterSeconds ? std::optional<Duration>(std::chrono::seconds(*c.retryAfterSeconds))
                                      : std::nullopt);
        // Compares presence with expectation both ways: a Plain failure that turned up as a
        // special type is caught just like a special one that did not.
        EXPECT_EQ(outcome.errorAs<InvitesSessionInvalidException>().has_value(), c.kind == Kind::Session);
        EXPECT_EQ(outcome.errorAs<InviteInvalidException>().has_value(), c.kind == Kind::Invalid);
        EXPECT_EQ(outcome.errorAs<InviteMembershipDisabledException>().has_value(),
                  c.kind == Kind::Disabled);
    }
}

// Replies that arrive but lack what the operation has to return. They share one message and carry
// no code, so the detail alone tells which part was lacking.
TEST_F(InvitesApiTest, IncompleteRepliesAndLostConnections)
{
    const struct {
        const char *name;
        std::function<QCoro::Task<>()> call;
        FakeResponse reply;
        QString detail;
    } cases[] = {
        {"list without invites", [&]() -> QCoro::Task<> { co_await api.list(env.token); },
         FakeResponse::json({{"invites", "none"}}), "invite list without invites"},
        {"list with an invite without expiry", [&]() -> QCoro::Task<> { co_await api.list(env.token); },
         FakeResponse::json(parseJson(R"({"invites":[{"id":"i9"}]})")), "invite without an id or an expiry"},
        {"revoke with an empty body",
         [&]() -> QCoro::Task<> { co_await api.revoke("c", "i/1", env.token); }, FakeResponse::text(""),
         "revoke without an invite"},
        {"create without a url",
         [&]() -> QCoro::Task<> { co_await api.create("c", std::nullopt, std::nullopt, std::nullopt, env.token); },
         FakeResponse::json(parseJson(R"({"invite":{"id":"i","expiresAt":"2026-01-01T00:00:00Z"}})")),
         "create answered without an invite or a url"},
        {"preview of another shape", [&]() -> QCoro::Task<> { co_await api.preview("t"); },
         FakeResponse::json({{"workspace", nullptr}}), "preview without a workspace"},
        {"accept without a workspace",
         [&]() -> QCoro::Task<> { co_await api.accept("c", env.token, "t"); },
         FakeResponse::json({{"ok", true}}), "acceptance without a workspace"},
        {"not an object", [&]() -> QCoro::Task<> { co_await api.list(env.token); },
         FakeResponse::text("[1,2]"), "/v1/workspace/invites: response is not an object"},
        {"chat outcome", [&]() -> QCoro::Task<> { co_await chats.accept("c", std::nullopt, env.token, "t"); },
         FakeResponse::json({{"accepted", false}}), "neither accepted nor a next step"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env.server.respondNext(QStringLiteral("/*"), c.reply);
        Pending<> outcome(c.call());
        ASSERT_TRUE(outcome.waitDone());
        const auto failure = outcome.errorAs<WorkspaceInvitesException>();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), "Сервер вернул неполный ответ");
        EXPECT_FALSE(failure->code());
        EXPECT_EQ(failure->detail(), c.detail);
    }

    // Good for one request only: SwitchableClient counts it down to 0 as it throws, so the revoke
    // at the end of the test does not fail for want of a connection.
    env.client.offline = 1;
    Pending<InviteAcceptance> offline(api.accept("c", env.token, inviteToken));
    ASSERT_TRUE(offline.waitDone());
    const auto lost = offline.errorAs<WorkspaceInvitesException>();
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->message(), "Нет соединения");
    EXPECT_FALSE(lost->code());
    EXPECT_EQ(lost->detail(), "/v1/workspace/invites/accept: network request failed");
    // The token was in the body of the failed request. The error may name the path and the reason,
    // but must not carry the token along in its text.
    EXPECT_FALSE(lost->toString().contains(inviteToken));

    // Percent-encoding leaves dots unchanged, so `..` as a path segment would mean one level up:
    // `invites/../revoke` collapses to `revoke`. The call has to end in revoke's own failure text.
    Pending<WorkspaceInvite> refused(api.revoke("c", "..", env.token));
    ASSERT_TRUE(refused.waitDone());
    EXPECT_EQ(refused.errorAs<WorkspaceInvitesException>()->message(), "Не удалось отозвать ссылку");
}

TEST_F(InvitesApiTest, OnlyItsOwnEventAnnouncesTheWorkspaceList)
{
    // Both texts have to decode, as the optional is dereferenced at once. The second event is well
    // formed and also about an invite, so only its type can rule it out.
    EXPECT_TRUE(api.announces(*SocketEvent::tryDecode(QStringLiteral(R"({"type":"workspace.invite.updated"})"))));
    EXPECT_FALSE(api.announces(*SocketEvent::tryDecode(QStringLiteral(R"({"type":"chat.invite.updated","data":{"chatId":"g"}})"))));
}
