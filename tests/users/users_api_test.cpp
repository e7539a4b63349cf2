// The users client against the fake workspace server: requests as the server sees them,
// replies, and failures.

#include "users_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Drives the users client over HTTP and checks both what it sends and what it makes of the
// answers. A test lets the fake's own people answer or prepares a reply or fault on the server,
// then waits for the coroutine with waitFor() or catches its exception with failureOf(). Failures
// carry a message for the user and a separate technical detail, and the tables pin the two
// independently. Faults and recorded requests stay on the server between steps, so a test clears
// them before a step that must not see them.
class UsersApiTest : public UsersFixture {
protected:
    void SetUp() override
    {
        state.addUser(QStringLiteral("u1"), QStringLiteral("Анна Петрова"),
                      QStringLiteral("anna@example.com"));
        // The id holds a slash, a space, a non-ASCII letter and reserved characters, so a lookup
        // works only if the whole id is encoded as one path segment.
        state.addUser(QStringLiteral("u/2 ü?#%+&=.."), QStringLiteral("Борис"));
        state.addUser(QStringLiteral("u3"), QStringLiteral("Вера"));
    }
};

} // namespace

TEST_F(UsersApiTest, RequestsAsTheServerSeesThem)
{
    struct Case {
        const char *name;
        // Stored as a function so that the request starts after its reply has been prepared. The
        // closure must outlive the coroutine, which reads its captures through it; the table does.
        std::function<QCoro::Task<>()> call;
        QByteArray rawPath;
        QueryList query;
    };
    const QString odd = QStringLiteral("a+b&c=d /?#% ..ü");
    // The limit of 50 goes out although no caller passes it, q comes before cursor, and an absent
    // option is left out of the query. In the path "/" becomes %2F and "ü" becomes %C3%BC, while
    // the dots stay as they are.
    const Case cases[] = {
        {"list", [&]() -> QCoro::Task<> { co_await users.list(token); }, "/v1/users",
         {{"limit", "50"}}},
        {"list with query and cursor",
         [&]() -> QCoro::Task<> { co_await users.list(token, odd, odd); }, "/v1/users",
         {{"limit", "50"}, {"q", odd}, {"cursor", odd}}},
        {"list with cursor only",
         [&]() -> QCoro::Task<> { co_await users.list(token, std::nullopt, QStringLiteral("u:2")); },
         "/v1/users", {{"limit", "50"}, {"cursor", "u:2"}}},
        {"by id", [&]() -> QCoro::Task<> { co_await users.byId(token, QStringLiteral("u/2 ü?#%+&=..")); },
         "/v1/users/u%2F2%20%C3%BC%3F%23%25%2B%26%3D..", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure lastRequest() below belongs to this case and not to the one before.
        server.clearRequests();
        // The fake's own cursors are "u:<offset>"; any other one is answered here.
        server.respondNext(QStringLiteral("/v1/users"),
                           FakeResponse::json({{"items", Json::array()}}));
        test::waitFor(c.call());
        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "GET");
        EXPECT_EQ(request->rawPath, c.rawPath);
        EXPECT_EQ(request->query, c.query);
        EXPECT_TRUE(request->body.isEmpty());
        // Content-Type is among the names asked for but missing from the expected list: a request
        // without a body must not carry it. The order of the other four is pinned too.
        EXPECT_EQ(headerOrder(*request, {"X-Quillora-Client-Contract", "Authorization", "Accept",
                                         "Content-Type", "X-Workspace-Id"}),
                  (QList<QByteArray>{"X-Quillora-Client-Contract", "Authorization", "Accept",
                                     "X-Workspace-Id"}));
        EXPECT_EQ(request->header("Authorization"), "Bearer " + token.toUtf8());
        EXPECT_EQ(request->header("Accept"), "application/json");
        EXPECT_EQ(request->header("X-Workspace-Id"), "w1");
    }
    // The raw query: "+", "&" and "=" of a value stay inside it.
    server.clearFaults();
    test::waitFor(users.list(token, odd, QStringLiteral("u:0")));
    // Checked on the raw text because a decoded comparison would hide how the value was written. A
    // bare "+" is often read as a space, so "a+b" must travel as a%2Bb and the space as %20.
    EXPECT_TRUE(server.lastRequest()->rawQuery.contains(
        "q=a%2Bb%26c%3Dd%20%2F%3F%23%25%20..%C3%BC"));
}

TEST_F(UsersApiTest, PagesAndPersons)
{
    const WorkspaceUserPage first = test::waitFor(users.list(token, std::nullopt, std::nullopt));
    ASSERT_EQ(first.items.size(), 3u);
    EXPECT_EQ(first.items[0].title(), "Анна Петрова");
    EXPECT_TRUE(first.items[0].hasDirectChatId);
    // The three people fit on one page, so there is no cursor to continue from.
    EXPECT_FALSE(first.nextCursor);

    // Upper-case input finds the person through the lower-case e-mail.
    const WorkspaceUserPage found = test::waitFor(users.list(token, QStringLiteral("ANNA@")));
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(found.items[0].id, "u1");

    // The odd id makes the full round trip: encoded by the client, decoded by the server and
    // matched.
    const auto boris = test::waitFor(users.byId(token, QStringLiteral("u/2 ü?#%+&=..")));
    ASSERT_TRUE(boris);
    EXPECT_EQ(boris->displayName, "Борис");
    // An unknown person is an empty result, not an exception, whereas a 404 for the list is a
    // failure in the next test.
    EXPECT_FALSE(test::waitFor(users.byId(token, QStringLiteral("nobody"))));
}

TEST_F(UsersApiTest, FailuresByStatusAndBody)
{
    struct Case {
        const char *name;
        bool byId;
        FakeResponse response;
        bool sessionInvalid;
        const char *message;
        QString detail;
    };
    const QString longBody(1000, u'x');
    // A 401 gives the session message whatever the body says: "whatever" is not quoted. Any other
    // status here, 201 with a valid body included, is a failure whose message depends on the call
    // and whose detail names path, status and, if the body has one, the error code.
    const Case cases[] = {
        {"401 list", false, FakeResponse::error(401, QStringLiteral("whatever")), true,
         "Сессия истекла", "invalid_session (HTTP 401)"},
        {"401 by id", true, FakeResponse::error(401, std::nullopt), true, "Сессия истекла",
         "invalid_session (HTTP 401)"},
        {"500 with a code", false, FakeResponse::error(500, QStringLiteral("db_down")), false,
         "Не удалось загрузить коллег", "/v1/users failed with HTTP 500 (db_down)"},
        {"201 is no success", false, FakeResponse::json({{"items", Json::array()}}, 201), false,
         "Не удалось загрузить коллег", "/v1/users failed with HTTP 201"},
        {"404 of the list", false, FakeResponse::error(404, QStringLiteral("not_found")), false,
         "Не удалось загрузить коллег", "/v1/users failed with HTTP 404 (not_found)"},
        {"long body never quoted", false, FakeResponse::text(longBody.toUtf8(), 502), false,
         "Не удалось загрузить коллег", "/v1/users failed with HTTP 502"},
        {"by id refused", true, FakeResponse::error(403, QStringLiteral("forbidden")), false,
         "Не удалось открыть профиль", "/v1/users/u3 failed with HTTP 403 (forbidden)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern ends in a star so that one line serves both the list and the single person.
        server.respondNext(QStringLiteral("/v1/users/*"), c.response);
        const auto failure = c.byId
                                 ? failureOf<UsersApiException>(users.byId(token, QStringLiteral("u3")))
                                 : failureOf<UsersApiException>(users.list(token));
        ASSERT_TRUE(failure);
        // A 401 is also caught as the general UsersApiException above, so the exact type has to be
        // compared separately.
        EXPECT_EQ(caughtType == typeid(UsersSessionInvalidException), c.sessionInvalid);
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(failure->detail(), c.detail);
        // A run of x could only come from the 1000-character body, which must not leak into the
        // exception's text.
        EXPECT_FALSE(failure->toString().contains(u"xxxx"));
    }
}

TEST_F(UsersApiTest, MalformedRepliesAreIncomplete)
{
    struct Case {
        const char *name;
        bool byId;
        QByteArray body;
        const char *detailStart;
    };
    // The status is 200 throughout, so the fault lies in the body alone. One bad person spoils the
    // whole page, even after a good one: "u1" does not save the list whose second entry has no id.
    const Case cases[] = {
        {"not JSON", false, "<html>oops</html>", "malformed /v1/users response: "},
        {"empty", false, "", "malformed /v1/users response: "},
        {"not an object", false, "[1,2]", "malformed /v1/users response: response is not an object"},
        {"invalid UTF-8", false, "{\"items\":[{\"id\":\"\xff\"}]}", "malformed /v1/users response: "},
        {"no items", false, R"({"users":[]})",
         "malformed /v1/users response: user directory response without items"},
        {"a person without an id", false, R"({"items":[{"id":"u1"},{"displayName":"x"}]})",
         "malformed /v1/users response: user without an id"},
        {"a wrongly typed member", false, R"({"items":[{"id":"u1","email":5}]})",
         "malformed /v1/users response: email"},
        {"a person", true, R"({"displayName":"x"})",
         "malformed /v1/users/u3 response: user without an id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondNext(QStringLiteral("/v1/users/*"),
                           FakeResponse::text(c.body, 200, "application/json"));
        const auto failure = c.byId
                                 ? failureOf<UsersApiException>(users.byId(token, QStringLiteral("u3")))
                                 : failureOf<UsersApiException>(users.list(token));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), "Сервер вернул неполный ответ");
        // Only the beginning is compared, because for some rows a parser's own wording follows it.
        EXPECT_TRUE(failure->detail().startsWith(QString::fromUtf8(c.detailStart)))
            << failure->detail().toStdString();
        // The word comes from the HTML body and shows that the reply is not quoted.
        EXPECT_FALSE(failure->detail().contains(u"oops"));
    }
}

TEST_F(UsersApiTest, TransportFailuresAndRefusedIdentifiers)
{
    server.dropAll(QStringLiteral("/v1/users"));
    auto dropped = failureOf<UsersApiException>(users.list(token));
    server.clearFaults();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->message(), "Нет соединения");
    EXPECT_EQ(dropped->detail(), "TransportException(network): network request failed");

    server.hold(QStringLiteral("/v1/users"));
    Pending<WorkspaceUserPage> slow(users.list(token));
    // The request must have reached the server before the clock moves, so that the timeout is
    // already running. The test clock then jumps 20 seconds without a real wait.
    ASSERT_TRUE(server.waitForHeld(1));
    clock.advance(20s);
    ASSERT_TRUE(slow.waitDone());
    const auto timedOut = slow.errorAs<UsersApiException>();
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->message(), "Нет соединения");
    EXPECT_EQ(timedOut->detail(), "TransportException(timeout): request timed out after 20s");
    server.clearFaults();

    server.clearRequests();
    // As whole path segments these would change the address: ".." after /v1/users/ resolves to
    // /v1/. The client refuses them before sending, which the count of zero requests proves.
    for (const char *id : {"", ".", ".."}) {
        const auto refused = failureOf<UsersApiException>(users.byId(token, QString::fromLatin1(id)));
        ASSERT_TRUE(refused) << id;
        EXPECT_EQ(refused->message(), "Не удалось открыть профиль");
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/*")), 0);
}
