// The member administration client: what it sends, and how each refusal reads.

#include "features/workspace/data/http_workspace_admin_api.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Runs the real HTTP client against the fake server held by `env`. Three members are seeded first;
// a test then makes a call through `api` and reads either the request the server recorded or the
// exception the call ended with.
class WorkspaceAdminApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.state.addMember(QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner"));
        env.state.addMember(QStringLiteral("u2"), QStringLiteral("Борис"));
        // The slash in this id is deliberate: a command for this member has to escape it to stay
        // on the member's own path.
        env.state.addMember(QStringLiteral("u/3"), QStringLiteral("Вера"), QStringLiteral("admin"));
    }

    WorkspaceMember member(const QString &id)
    {
        return WorkspaceMember::fromJson(*env.state.member(id));
    }

    WorkspaceServer env;
    // Declared after `env` because it is built from that object's server address, client and
    // clock, and must be destroyed before them.
    HttpWorkspaceAdminApi api{env.server.baseUrl(), env.client, env.clock};
};

// Compared as a whole list, so a header out of order fails just like a missing one. A list request
// has no body and therefore no Content-Type.
const QStringList kListHeaders = {"X-Quillora-Client-Contract: 1",
                                  "Authorization: Bearer session-token-1",
                                  "Accept: application/json", "X-Workspace-Id: w1"};
// Commands carry a JSON body, so Content-Type joins the headers, between Accept and the workspace
// id.
const QStringList kCommandHeaders = {"X-Quillora-Client-Contract: 1",
                                     "Authorization: Bearer session-token-1",
                                     "Accept: application/json", "Content-Type: application/json",
                                     "X-Workspace-Id: w1"};

} // namespace

TEST_F(WorkspaceAdminApiTest, ListSendsStatusLimitTrimmedQueryAndCursorInThatOrder)
{
    // 150 letters, of which the request may carry the first 100. Each Cyrillic letter is one
    // QChar, so `left(100)` below cuts at exactly 100 letters.
    const QString longQuery = QString(150, u'а');
    // Each row gives the arguments and the exact parameters in sending order. A query of spaces, a
    // tab and a no-break space trims to nothing, and then `q` is left out instead of being sent
    // empty.
    const struct {
        const char *name;
        WorkspaceMemberFilter filter;
        QString query;
        std::optional<QString> cursor;
        QueryList sent;
    } cases[] = {
        {"first page", WorkspaceMemberFilter::active, QString(), std::nullopt,
         {{"status", "active"}, {"limit", "50"}}},
        {"blank query", WorkspaceMemberFilter::inactive, QStringLiteral(" \t\u00A0 "), std::nullopt,
         {{"status", "inactive"}, {"limit", "50"}}},
        {"trimmed query and cursor", WorkspaceMemberFilter::active, QStringLiteral("  бор "),
         QStringLiteral("m:0"), {{"status", "active"}, {"limit", "50"}, {"q", "бор"}, {"cursor", "m:0"}}},
        {"long query", WorkspaceMemberFilter::active, longQuery, std::nullopt,
         {{"status", "active"}, {"limit", "50"}, {"q", longQuery.left(100)}}},
        {"query needing escapes", WorkspaceMemberFilter::active, QStringLiteral("a+b&c=d"),
         QStringLiteral("x y"), {{"status", "active"}, {"limit", "50"}, {"q", "a+b&c=d"}, {"cursor", "x y"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Pending holds the outcome, failure included, so a refused cursor does not end the test
        // before the request is examined.
        Pending<WorkspaceMemberPage> listed(api.list(c.filter, c.query, env.token, c.cursor));
        ASSERT_TRUE(listed.waitDone()); // an odd cursor is refused; what was sent counts here
        const auto request = env.server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "GET");
        EXPECT_EQ(request->rawPath, "/v1/workspace/members");
        EXPECT_EQ(request->query, c.sent);
        EXPECT_EQ(clientHeaders(*request), kListHeaders);
        EXPECT_TRUE(request->body.isEmpty());
    }
    // Looks at the request of the last row, so "query needing escapes" has to stay last. The raw
    // text matters because an unescaped `&` would split the value into another parameter and a
    // bare `+` can be read as a space.
    EXPECT_TRUE(env.server.lastRequest()->rawQuery.contains("q=a%2Bb%26c%3Dd"));
}

TEST_F(WorkspaceAdminApiTest, ListReadsThePageInServerOrderAndPages)
{
    // 60 people on top of the three from SetUp make 63 active members: a full page of 50 and a
    // second one of 13.
    for (int i = 0; i < 60; ++i)
        env.state.addMember(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i));
    const WorkspaceMemberPage first =
        test::waitFor(api.list(WorkspaceMemberFilter::active, {}, env.token));
    // Stops the test on a wrong size, since `front()` on an empty page is undefined.
    ASSERT_EQ(first.items.size(), 50u);
    EXPECT_EQ(first.items.front().id(), "u1");
    EXPECT_EQ(first.items.front().role(), WorkspaceRole::owner);
    ASSERT_TRUE(first.nextCursor);
    // Passing the first page's cursor back continues after its 50 members; the missing cursor on
    // the second page marks the end.
    const WorkspaceMemberPage second =
        test::waitFor(api.list(WorkspaceMemberFilter::active, {}, env.token, first.nextCursor));
    EXPECT_EQ(second.items.size(), 13u);
    EXPECT_FALSE(second.nextCursor);
}

TEST_F(WorkspaceAdminApiTest, CommandsSendCommandIdExpectedVersionAndTarget)
{
    // A seeded member starts at version 1, so expecting 1 is accepted, and the change raises the
    // version to 2.
    const WorkspaceMember promoted = test::waitFor(api.setRole(
        QStringLiteral("cmd-1"), 1, QStringLiteral("u2"), WorkspaceRole::admin, env.token));
    EXPECT_EQ(promoted.role(), WorkspaceRole::admin);
    EXPECT_EQ(promoted.version, 2);
    auto request = env.server.lastRequest();
    EXPECT_EQ(request->method, "PUT");
    EXPECT_EQ(request->rawPath, "/v1/workspace/members/u2/role");
    // The body is compared as compact text, which fixes the member names and value types: the
    // version travels as a number, not as text.
    EXPECT_EQ(compactBody(*request), R"({"commandId":"cmd-1","expectedVersion":1,"role":"admin"})");
    EXPECT_EQ(clientHeaders(*request), kCommandHeaders);

    const WorkspaceMember closed = test::waitFor(api.setStatus(
        QStringLiteral("cmd-2"), 1, QStringLiteral("u/3"), WorkspaceMemberStatus::inactive, env.token));
    EXPECT_EQ(closed.status, WorkspaceMemberStatus::inactive);
    // An exact comparison works because nothing moves `env.clock` between the command and this
    // check.
    EXPECT_EQ(closed.deactivatedAt, env.clock.now());
    EXPECT_EQ(closed.user.presence, PresenceStatus::offline);
    request = env.server.lastRequest();
    // Left unescaped, the slash would add a path segment and the request would address something
    // other than member `u/3`.
    EXPECT_EQ(request->rawPath, "/v1/workspace/members/u%2F3/status");
    EXPECT_EQ(compactBody(*request),
              R"({"commandId":"cmd-2","expectedVersion":1,"status":"inactive"})");

    // Versions count per member: closing access took `u/3` from 1 to 2, so giving it back has to
    // expect 2.
    test::waitFor(api.setStatus(QStringLiteral("cmd-3"), 2, QStringLiteral("u/3"),
                                WorkspaceMemberStatus::active, env.token));
    EXPECT_EQ(compactBody(*env.server.lastRequest()),
              R"({"commandId":"cmd-3","expectedVersion":2,"status":"active"})");
}

TEST_F(WorkspaceAdminApiTest, CommandsThatCannotBeSentAreRefusedBeforeAnyRequest)
{
    // The calls are stored as functions so that each starts inside the loop, under its own trace.
    // The first three rows are values that cannot be assigned and fail with a code; the last two
    // are ids that cannot form a path and fail with the operation's general message and no code.
    const struct {
        const char *name;
        std::function<QCoro::Task<WorkspaceMember>()> call;
        QString message;
        std::optional<QString> code;
        QString detail;
    } cases[] = {
        {"owner role", [&] { return api.setRole("c", 1, "u2", WorkspaceRole::owner, env.token); },
         "Эту роль нельзя назначить", QStringLiteral("invalid_request"),
         "role command refused locally for owner"},
        {"unknown role", [&] { return api.setRole("c", 1, "u2", WorkspaceRole::unknown, env.token); },
         "Эту роль нельзя назначить", QStringLiteral("invalid_request"),
         "role command refused locally for unknown"},
        {"unknown status",
         [&] { return api.setStatus("c", 1, "u2", WorkspaceMemberStatus::unknown, env.token); },
         "Этот статус нельзя назначить", QStringLiteral("invalid_request"),
         "status command refused locally for unknown"},
        {"member id that climbs a level",
         [&] { return api.setRole("c", 1, "..", WorkspaceRole::admin, env.token); },
         "Не удалось изменить роль", std::nullopt, ""},
        {"empty member id",
         [&] { return api.setStatus("c", 1, "", WorkspaceMemberStatus::inactive, env.token); },
         "Не удалось отключить участника", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = failureOf<WorkspaceAdminException>(c.call());
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_EQ(failure.code(), c.code);
        // An empty detail in the table means the row does not fix the detail text.
        if (!c.detail.isEmpty())
            EXPECT_EQ(failure.detail(), c.detail);
    }
    // Checked once after the loop, so it covers every row. The `..` id shows why the refusal must
    // come before sending: in `members/../role` it would step up and drop the `members` segment.
    EXPECT_TRUE(env.server.requests().isEmpty());
}

TEST_F(WorkspaceAdminApiTest, RefusalsReadByStatusAndCode)
{
    // Which exception type the refusal must have. Session, Revoked and Conflict are also read as
    // WorkspaceAdminException below, so code that handles just the general type still gets their
    // message.
    enum class Kind { Plain, Session, Revoked, Conflict };
    // The status decides first for 401, where the code is ignored. Otherwise a known code picks
    // the message, and an unknown or absent one falls back to the operation's own text. A version
    // conflict gets its special type for a command but stays a plain refusal for a list.
    const struct {
        const char *name;
        bool command; // setStatus (to inactive) instead of list
        int status;
        std::optional<QString> code;
        Kind kind;
        QString message;
    } cases[] = {
        {"401 whatever the code", false, 401, QStringLiteral("workspace_action_forbidden"),
         Kind::Session, "Сессия истекла"},
        {"403 revoked", false, 403, QStringLiteral("workspace_access_revoked"), Kind::Revoked,
         "Доступ к рабочему пространству закрыт"},
        {"403 forbidden", true, 403, QStringLiteral("workspace_action_forbidden"), Kind::Plain,
         "У вас нет прав на это действие"},
        {"403 without a code", true, 403, std::nullopt, Kind::Plain, "Не удалось отключить участника"},
        {"404 member", true, 404, QStringLiteral("workspace_member_not_found"), Kind::Plain,
         "Этот участник больше недоступен"},
        {"self change", true, 403, QStringLiteral("workspace_self_change_forbidden"), Kind::Plain,
         "Себя изменить нельзя"},
        {"owner", true, 403, QStringLiteral("workspace_owner_protected"), Kind::Plain,
         "Владельца рабочего пространства нельзя изменить"},
        {"inactive", true, 409, QStringLiteral("workspace_member_inactive"), Kind::Plain,
         "Сначала верните участнику доступ"},
        {"role unchanged", true, 409, QStringLiteral("workspace_role_unchanged"), Kind::Plain,
         "Эта роль уже назначена"},
        {"status unchanged", true, 409, QStringLiteral("workspace_status_unchanged"), Kind::Plain,
         "Статус уже такой"},
        {"command id reused", true, 409, QStringLiteral("command_id_conflict"), Kind::Plain,
         "Повторите попытку"},
        {"version conflict", true, 409, QStringLiteral("membership_version_conflict"),
         Kind::Conflict, "Участник изменился на другом устройстве"},
        {"version conflict on a list is a plain refusal", false, 409,
         QStringLiteral("membership_version_conflict"), Kind::Plain, "Не удалось загрузить участников"},
        {"stale cursor", false, 400, QStringLiteral("invalid_cursor"), Kind::Plain,
         "Список устарел, обновите его"},
        {"unknown code", false, 500, QStringLiteral("boom"), Kind::Plain,
         "Не удалось загрузить участников"},
    };
    // The pattern has to catch both kinds of row: the list at the path itself and the status
    // command below it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env.server.failNext(QStringLiteral("/v1/workspace/members/*"), c.status, c.code);
        // Gives both calls the same result type so one Pending can hold either. The lambda is a
        // named local because a coroutine lambda reads its captures through the closure, which
        // must outlive the running task.
        const auto call = [&]() -> QCoro::Task<> {
            if (c.command)
                co_await api.setStatus("cmd", 1, "u2", WorkspaceMemberStatus::inactive, env.token);
            else
                co_await api.list(WorkspaceMemberFilter::active, QString(), env.token);
        };
        Pending<> outcome(call());
        ASSERT_TRUE(outcome.waitDone());
        // This copy has the general type, so the switch asks `outcome`, not `failure`, which
        // special type was thrown.
        const auto failure = *outcome.errorAs<WorkspaceAdminException>();
        EXPECT_EQ(failure.message(), c.message);
        switch (c.kind) {
        case Kind::Session:
            EXPECT_TRUE(outcome.errorAs<WorkspaceSessionInvalidException>());
            // The row sent `workspace_action_forbidden`; a 401 replaces the server's code with
            // this one.
            EXPECT_EQ(failure.code(), "invalid_session");
            EXPECT_EQ(failure.detail(), "HTTP 401");
            break;
        case Kind::Revoked:
            EXPECT_TRUE(outcome.errorAs<WorkspaceAccessRevokedException>());
            EXPECT_EQ(failure.detail(), "HTTP 403");
            break;
        case Kind::Conflict:
            EXPECT_TRUE(outcome.errorAs<WorkspaceMemberConflictException>());
            EXPECT_EQ(failure.detail(), "HTTP 409");
            break;
        // A plain refusal must not match a special type, and it passes the server's code on
        // unchanged, including none at all.
        case Kind::Plain: {
            EXPECT_FALSE(outcome.errorAs<WorkspaceMemberConflictException>());
            EXPECT_FALSE(outcome.errorAs<WorkspaceSessionInvalidException>());
            EXPECT_FALSE(outcome.errorAs<WorkspaceAccessRevokedException>());
            EXPECT_EQ(failure.code(), c.code);
            // The two operations name themselves differently in the detail: a list includes its
            // method, a command gives just the path.
            const QString where = c.command ? QStringLiteral("/v1/workspace/members/u2/status")
                                            : QStringLiteral("GET /v1/workspace/members");
            // For the owner row this builds "/v1/workspace/members/u2/status failed with HTTP 403
            // (workspace_owner_protected)"; without a code the brackets are left out too.
            QString detail = QStringLiteral("%1 failed with HTTP %2").arg(where).arg(c.status);
            if (c.code)
                detail += QStringLiteral(" (%1)").arg(*c.code);
            EXPECT_EQ(failure.detail(), detail);
            break;
        }
        }
    }
}

TEST_F(WorkspaceAdminApiTest, FailureDetailsNeverQuoteTheReplyBody)
{
    // A long body with an address at its end: neither the start of the reply nor its tail may
    // reach the failure's texts, because a reply can hold personal data.
    const QByteArray body = QByteArray(300, 'x') + "secret@example.com";
    env.server.respondNext(QStringLiteral("/*"), FakeResponse::text(body, 500));
    const auto failure = failureOf<WorkspaceAdminException>(
        api.list(WorkspaceMemberFilter::active, {}, env.token));
    EXPECT_EQ(failure.message(), "Не удалось загрузить участников");
    EXPECT_FALSE(failure.code());
    EXPECT_EQ(failure.detail(), "GET /v1/workspace/members failed with HTTP 500");
    // The full text is searched as well, in case it quotes something that the message and detail
    // leave out.
    EXPECT_FALSE(failure.toString().contains("secret"));
}

TEST_F(WorkspaceAdminApiTest, AConflictCarriesTheServersMemberWhenReadable)
{
    // The member is at version 1 and the command expects 7, so the fake server itself answers with
    // a conflict and its current member.
    const auto conflict = failureOf<WorkspaceMemberConflictException>(
        api.setRole("cmd", 7, "u2", WorkspaceRole::admin, env.token));
    ASSERT_TRUE(conflict.currentMember());
    EXPECT_EQ(conflict.currentMember()->id(), "u2");
    EXPECT_EQ(conflict.currentMember()->version, 1);

    Json unversioned = *env.state.member("u2");
    // A member without a version cannot be read. The failure must still be a conflict, just
    // without a member, and not turn into an incomplete reply.
    unversioned.erase("version");
    env.server.respondNext(QStringLiteral("/*"),
                           FakeResponse::errorJson(409, {{"code", "membership_version_conflict"},
                                                         {"currentMember", unversioned}}));
    const auto bare = failureOf<WorkspaceMemberConflictException>(
        api.setRole("cmd", 7, "u2", WorkspaceRole::admin, env.token));
    EXPECT_FALSE(bare.currentMember());
}

TEST_F(WorkspaceAdminApiTest, UnreadableRepliesAreIncomplete)
{
    // Every broken variant starts from this valid member and changes one field, so a failing row
    // points at that field.
    Json good = *env.state.member("u2");
    Json zero = good;
    zero["version"] = 0;
    Json text = good;
    text["version"] = "3";
    Json missing = good;
    missing.erase("version");
    Json noId = good;
    noId.erase("id");
    Json wrongType = good;
    wrongType["emailVerified"] = "yes";
    // A detail ending in a colon and space is followed by text this test does not fix, hence the
    // prefix comparison. In "version 0" a valid member precedes the broken one: one unreadable
    // member object fails the whole page. An empty body counts as a page without items.
    const struct {
        const char *name;
        FakeResponse reply;
        QString detail;
    } pages[] = {
        {"not JSON", FakeResponse::text("<html>"), "malformed member page: "},
        {"empty body", FakeResponse::text(""), "malformed member page: member page without items"},
        {"no items", FakeResponse::json({{"nextCursor", nullptr}}),
         "malformed member page: member page without items"},
        {"version 0", FakeResponse::json({{"items", {good, zero}}}),
         "malformed member page: workspace member without a version"},
        {"version as text", FakeResponse::json({{"items", {text}}}),
         "malformed member page: workspace member without a version"},
        {"no version", FakeResponse::json({{"items", {missing}}}),
         "malformed member page: workspace member without a version"},
        {"no id", FakeResponse::json({{"items", {noId}}}),
         "malformed member page: user without an id"},
        {"member of a wrong type", FakeResponse::json({{"items", {wrongType}}}),
         "malformed member page: "},
        {"cursor of a wrong type", FakeResponse::json({{"items", Json::array()}, {"nextCursor", 5}}),
         "malformed member page: "},
    };
    for (const auto &c : pages) {
        SCOPED_TRACE(c.name);
        // Answers one request, so each row sets up its own reply.
        env.server.respondNext(QStringLiteral("/*"), c.reply);
        const auto failure = failureOf<WorkspaceAdminException>(
            api.list(WorkspaceMemberFilter::active, {}, env.token));
        EXPECT_EQ(failure.message(), "Сервер вернул неполный ответ");
        EXPECT_FALSE(failure.code());
        EXPECT_TRUE(failure.detail()->startsWith(c.detail)) << failure.detail()->toStdString();
    }

    // A command's reply goes through its own check: valid JSON that holds no member is incomplete
    // too, with a detail that names the member response.
    env.server.respondNext(QStringLiteral("/*"), FakeResponse::json({{"ok", true}}));
    const auto command = failureOf<WorkspaceAdminException>(
        api.setRole("cmd", 1, "u2", WorkspaceRole::admin, env.token));
    EXPECT_EQ(command.message(), "Сервер вернул неполный ответ");
    EXPECT_EQ(command.detail(), "malformed member response: command response without a member");
}

TEST_F(WorkspaceAdminApiTest, APageSkipsEntriesThatAreNotObjects)
{
    const Json a = *env.state.member("u1");
    const Json b = *env.state.member("u2");
    // The 42 is dropped and both members around it are kept. This differs from an object that
    // fails to read as a member, which rejects the page.
    env.server.respondNext(QStringLiteral("/*"),
                           FakeResponse::json({{"items", {a, 42, b}}, {"nextCursor", nullptr}}));
    const auto page = test::waitFor(api.list(WorkspaceMemberFilter::active, {}, env.token));
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[1].id(), "u2");
    EXPECT_FALSE(page.nextCursor);
}

TEST_F(WorkspaceAdminApiTest, ATransportFailureIsNoConnection)
{
    // Stays in force for both calls below, so the list and the command meet the same lost
    // connection.
    env.server.dropAll(QStringLiteral("/*"));
    const auto listed = failureOf<WorkspaceAdminException>(
        api.list(WorkspaceMemberFilter::active, {}, env.token));
    EXPECT_EQ(listed.message(), "Нет соединения");
    // No reply arrived, so there is no server code to report.
    EXPECT_FALSE(listed.code());
    EXPECT_EQ(listed.detail(), "network request failed");

    const auto command = failureOf<WorkspaceAdminException>(
        api.setRole("cmd", 1, "u2", WorkspaceRole::admin, env.token));
    EXPECT_EQ(command.message(), "Нет соединения");
}
